/* The ledger of every object the simulated platform hands out. Handles are
 * encoded ids, never addresses: a handle is checked against the ledger
 * before use, and a freed object stays as a tombstone until the next reset,
 * so stale or foreign handles are reported instead of crashing. The CFSTR
 * constants are objects of their own here, which outlive resets, since a
 * program may keep one across runs, and are never released; the IOKit
 * objects are kept apart (io_ledger.cpp). The trace names an object as the
 * ledger knows it. */
#include <stdlib.h>
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "export.h"
#include "ledger.h"
#include "run.h"
#include "trace.h"

namespace {

const uintptr_t OBJECT_BASE = static_cast<uintptr_t>(0x5e100000u);
const uintptr_t CONSTANT_BASE = static_cast<uintptr_t>(0x5c100000u);
const uintptr_t HANDLE_STEP = 16;

sim_object *objects; /* objects[id - 1] */
size_t object_count;
size_t object_capacity;
long live_objects;

const unsigned MAX_CONSTANTS = 4096;

sim_object *constants; /* constants[id - 1] */
unsigned constant_count;

/* The CFSTR constant of that id (1 up), or null. */
sim_object *constant_at(unsigned id)
{
	if (id == 0 || id > constant_count)
		return nullptr;
	return &constants[id - 1];
}

void free_payload(sim_object *o)
{
	free(o->keys);
	free(o->items);
	free(o->matching_class);
	o->keys = nullptr;
	o->items = nullptr;
	o->matching_class = nullptr;
	o->count = 0;
}

/* The handle of an object or CFSTR constant. */
const void *handle_of(const sim_object *o)
{
	uintptr_t base = o->is_constant ? CONSTANT_BASE : OBJECT_BASE;
	/* A handle is a number dressed as a pointer; nothing dereferences it. */
	uintptr_t value = base + static_cast<uintptr_t>(o->id) * HANDLE_STEP;
	return reinterpret_cast<const void *>(value); /* NOLINT(performance-no-int-to-ptr) */
}

/* The object or constant behind a handle, freed or not; null when the
 * handle is not one of this platform's. Records nothing. */
sim_object *object_at(const void *handle)
{
	uintptr_t value = reinterpret_cast<uintptr_t>(handle);
	if (value > OBJECT_BASE && (value - OBJECT_BASE) % HANDLE_STEP == 0) {
		uintptr_t id = (value - OBJECT_BASE) / HANDLE_STEP;
		if (id <= object_count)
			return &objects[id - 1];
	}
	if (value > CONSTANT_BASE && value < OBJECT_BASE &&
	    (value - CONSTANT_BASE) % HANDLE_STEP == 0) {
		uintptr_t id = (value - CONSTANT_BASE) / HANDLE_STEP;
		return constant_at(static_cast<unsigned>(id));
	}
	return nullptr;
}

const char *kind_name(int kind)
{
	switch (kind) {
	case SIM_STRING:
		return "a string";
	case SIM_NUMBER:
		return "a number";
	case SIM_DICTIONARY:
		return "a dictionary";
	case SIM_ARRAY:
		return "an array";
	case SIM_HID_CLIENT:
		return "a HID client";
	case SIM_HID_SERVICE:
		return "a HID service";
	case SIM_HID_EVENT:
		return "a HID event";
	}
	return "an object";
}

} /* namespace */

void sim_objects_reset(void)
{
	for (size_t i = 0; i < object_count; ++i)
		free_payload(&objects[i]);
	free(objects);
	objects = nullptr;
	object_count = object_capacity = 0;
	live_objects = 0;
}

sim_object *sim_object_new(int kind, const void **handle)
{
	if (object_count == SIM_MAX_OBJECTS)
		return nullptr;
	if (object_count == object_capacity) {
		size_t wanted = object_capacity ? object_capacity * 2 : 64;
		sim_object *bigger =
			static_cast<sim_object *>(realloc(objects, wanted * sizeof *objects));
		if (!bigger)
			return nullptr;
		objects = bigger;
		object_capacity = wanted;
	}
	sim_object *o = &objects[object_count++];
	*o = sim_object();
	o->kind = kind;
	o->refs = 1;
	o->id = static_cast<unsigned>(object_count);
	++live_objects;
	*handle = handle_of(o);
	return o;
}

sim_object *sim_object_get(const void *handle, int wanted_kind, const char *role)
{
	if (!handle) {
		sim_trace_fault("%s is NULL", role);
		return nullptr;
	}
	sim_object *o = object_at(handle);
	if (!o) {
		sim_trace_fault("%s is not an object of this platform", role);
		return nullptr;
	}
	if (o->refs == 0) {
		sim_trace_fault("%s #%u was already freed", role, o->id);
		return nullptr;
	}
	if (wanted_kind && o->kind != wanted_kind) {
		sim_trace_fault("%s is %s, not %s", role, kind_name(o->kind),
		                kind_name(wanted_kind));
		return nullptr;
	}
	return o;
}

void sim_object_retain(sim_object *o)
{
	if (!o->is_constant)
		++o->refs;
}

static void release_contents(sim_object *o, const void **handles, size_t count)
{
	for (size_t i = 0; i < count; ++i) {
		sim_object *inner = object_at(handles[i]);
		if (!inner)
			continue;
		if (inner->refs == 0) {
			sim_trace_fault("#%u held by #%u was already freed", inner->id, o->id);
			continue;
		}
		sim_object_release(inner);
	}
}

void sim_object_release(sim_object *o)
{
	if (o->is_constant)
		return;
	if (--o->refs > 0)
		return;
	--live_objects;
	if (o->kind == SIM_DICTIONARY) {
		if (o->retains_keys)
			release_contents(o, o->keys, o->count);
		if (o->retains_values)
			release_contents(o, o->keys + o->count, o->count);
	} else if (o->kind == SIM_ARRAY) {
		release_contents(o, o->items, o->count);
	}
	free_payload(o);
}

long sim_objects_live(void)
{
	return live_objects;
}

/* How the trace shows an object: #ID, CFSTR("text"), NULL or foreign. */
void sim_trace_object_after(const char *prefix, const void *handle)
{
	if (!sim_trace_line_wanted())
		return;
	sim_trace_add("%s", prefix);
	if (!handle)
		return sim_trace_add("NULL");
	sim_object *o = object_at(handle);
	if (!o)
		return sim_trace_add("foreign");
	if (o->is_constant) {
		sim_trace_quoted("CFSTR(", o->bytes, o->length);
		return sim_trace_add(")");
	}
	sim_trace_add("#%u", o->id);
}

void sim_trace_object(const void *handle)
{
	sim_trace_object_after(" ", handle);
}

/* CoreFoundation's own classes have fixed small ids (CFRuntime_Internal.h);
 * classes other frameworks register at run time, as IOKit's HID client,
 * service and event are, get theirs after the fixed table. Ids in the
 * hundreds stay clear of every fixed one. */
CFTypeID sim_kind_type_id(int kind)
{
	switch (kind) {
	case SIM_STRING:
		return 7;
	case SIM_NUMBER:
		return 22;
	case SIM_DICTIONARY:
		return 18;
	case SIM_ARRAY:
		return 19;
	case SIM_HID_CLIENT:
		return 300;
	case SIM_HID_SERVICE:
		return 301;
	case SIM_HID_EVENT:
		return 302;
	}
	return 0;
}

int sim_string_equals(const sim_object *s, const char *text)
{
	size_t n = strlen(text);
	return s->kind == SIM_STRING && s->length == n && memcmp(s->bytes, text, n) == 0;
}

SIM_EXPORT CFStringRef sim_cf_constant_string(const char *text)
{
	size_t n = text ? strlen(text) : 0;
	for (unsigned i = 0; i < constant_count; ++i)
		if (constants[i].length == n &&
		    (n == 0 || memcmp(constants[i].bytes, text, n) == 0))
			return (CFStringRef)handle_of(&constants[i]);
	if (!constants)
		constants = (sim_object *)calloc(MAX_CONSTANTS, sizeof *constants);
	unsigned char *copy = (unsigned char *)malloc(n + 1);
	if (!constants || !copy || constant_count == MAX_CONSTANTS) {
		free(copy);
		return nullptr;
	}
	if (n)
		memcpy(copy, text, n);
	copy[n] = 0;
	sim_object *o = &constants[constant_count++];
	o->kind = SIM_STRING;
	o->is_constant = 1;
	o->refs = 1;
	o->id = constant_count;
	o->bytes = copy;
	o->length = n;
	return (CFStringRef)handle_of(o);
}
