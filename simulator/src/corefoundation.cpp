/* Simulated CoreFoundation: reference-counted strings, numbers, dictionaries
 * and arrays with the platform's ownership rules. */
#include <stdlib.h>
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "call.h"
#include "export.h"
#include "ledger.h"
#include "trace.h"

// Each function opens a trace line, looks its objects up in the ledger, records caller mistakes as
// faults and ends the line with its result. The fallible ones ask sim_call_fails only after
// tracing and checking their arguments, and return at once when it says yes, because the line is
// then closed. Callers hold handles, which are looked up again on each use. The two callback
// tables stay empty because CFDictionaryCreate compares only their addresses.
SIM_EXPORT const CFAllocatorRef kCFAllocatorDefault = nullptr;
SIM_EXPORT const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
	0, {nullptr, nullptr, nullptr, nullptr, nullptr}};
SIM_EXPORT const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
	0, {nullptr, nullptr, nullptr, nullptr}};

namespace {

// Keeps a wild count from driving the trace loop or the size of the 2 * count pointer block.
const CFIndex MAX_DICTIONARY_ENTRIES = 4096;

const char *number_type_name(CFNumberType type)
{
	// Null marks a type as unsupported. A type added here also needs its width handled in
	// CFNumberCreate, which reads 3 and 9 as 32 bits and the rest as 64.
	switch (type) {
	case 3:
		return "kCFNumberSInt32Type";
	case 4:
		return "kCFNumberSInt64Type";
	case 9:
		return "kCFNumberIntType";
	case 10:
		return "kCFNumberLongType";
	}
	return nullptr;
}

} /* namespace */

SIM_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void *value)
{
	sim_call_begin("CFNumberCreate");
	const char *type_name = number_type_name(type);
	int64_t number = 0;
	if (type_name)
		sim_trace_add(" %s", type_name);
	else
		sim_trace_add(" type%ld", type);
	// An invalid call does not return early: it still passes through sim_call_fails, so it uses up
	// a fallible count and can match a rule, and only then ends in null.
	int valid = type_name && value;
	if (!type_name)
		sim_trace_fault("unsupported number type %ld", type);
	if (!value) {
		sim_trace_add(" NULL");
		sim_trace_fault("value pointer is NULL");
	} else if (type_name) {
		// The narrow types go through int32_t so that the sign extends: a stored -1 becomes -1,
		// not 4294967295. Reading 8 bytes here would run past the caller's 4-byte value.
		if (type == 3 || type == 9) {
			int32_t v;
			memcpy(&v, value, sizeof v);
			number = v;
		} else {
			memcpy(&number, value, sizeof number);
		}
		sim_trace_add(" %lld", (long long)number);
	}
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	if (valid) {
		sim_object *o = sim_object_new(SIM_NUMBER, &handle);
		if (o)
			o->number = number;
	}
	sim_call_end_object(handle);
	return (CFNumberRef)handle;
}

/* Dictionary entries: keys[0..count) then values[0..count) in one block. */
SIM_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void **keys,
                                              const void **values, CFIndex count,
                                              const CFDictionaryKeyCallBacks *key_callbacks,
                                              const CFDictionaryValueCallBacks *value_callbacks)
{
	sim_call_begin("CFDictionaryCreate");
	sim_trace_add(" %ld", count);
	int valid = 1;
	if (count < 0 || count > MAX_DICTIONARY_ENTRIES) {
		sim_trace_fault("entry count %ld is out of range", count);
		valid = 0;
	} else if (count > 0 && (!keys || !values)) {
		sim_trace_fault("keys or values is NULL");
		valid = 0;
	}
	if (valid) {
		for (CFIndex i = 0; i < count; ++i) {
			sim_trace_object(keys[i]);
			sim_trace_object_after("=", values[i]);
		}
		// The &= does not short-circuit, so every key and value is looked up even after one has
		// failed.
		for (CFIndex i = 0; i < count; ++i) {
			valid &= sim_object_get(keys[i], 0, "key") != nullptr;
			valid &= sim_object_get(values[i], 0, "value") != nullptr;
		}
	}
	// Null callbacks are accepted and mean no retain: the dictionary then stores bare handles, and
	// the caller must keep those objects alive.
	int retains_keys = key_callbacks == &kCFTypeDictionaryKeyCallBacks;
	int retains_values = value_callbacks == &kCFTypeDictionaryValueCallBacks;
	sim_trace_add(retains_keys    ? " kCFTypeDictionaryKeyCallBacks"
	              : key_callbacks ? " foreign"
	                              : " NULL");
	sim_trace_add(retains_values    ? " kCFTypeDictionaryValueCallBacks"
	              : value_callbacks ? " foreign"
	                                : " NULL");
	if ((key_callbacks && !retains_keys) || (value_callbacks && !retains_values)) {
		sim_trace_fault("callbacks other than the CFType ones are not simulated");
		valid = 0;
	}
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	sim_object *o = valid ? sim_object_new(SIM_DICTIONARY, &handle) : nullptr;
	if (o && count) {
		// With count 2, the keys take slots 0 and 1 and the values slots 2 and 3. An empty
		// dictionary allocates no block.
		o->keys = (const void **)malloc(2 * (size_t)count * sizeof *o->keys);
		if (!o->keys) {
			// The object already exists at this point, so its reference must be given back or it
			// would stay in the ledger with no handle to release it by.
			sim_object_release(o);
			o = nullptr;
			handle = nullptr;
		}
	}
	if (o) {
		o->count = (size_t)count;
		o->retains_keys = retains_keys;
		o->retains_values = retains_values;
		for (size_t i = 0; i < o->count; ++i) {
			o->keys[i] = keys[i];
			o->keys[o->count + i] = values[i];
			// The earlier pass accepted each handle, so the lookup result is used unchecked. An
			// object listed twice is retained twice.
			if (retains_keys)
				sim_object_retain(sim_object_get(keys[i], 0, "key"));
			if (retains_values)
				sim_object_retain(sim_object_get(values[i], 0, "value"));
		}
	}
	// Makes the trace and the caller see null whenever no dictionary was built, whether from bad
	// arguments or a failed creation.
	if (!o)
		handle = nullptr;
	sim_call_end_object(handle);
	return (CFDictionaryRef)handle;
}

SIM_EXPORT CFIndex CFArrayGetCount(CFArrayRef array)
{
	sim_object *o = sim_call_begin_on("CFArrayGetCount", array, SIM_ARRAY, "array");
	CFIndex count = o ? (CFIndex)o->count : 0;
	sim_trace_add(" -> %ld", count);
	sim_call_end();
	return count;
}

SIM_EXPORT const void *CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
	sim_object *o = sim_call_begin_on("CFArrayGetValueAtIndex", array, SIM_ARRAY, "array");
	sim_trace_add(" %ld ->", index);
	const void *item = nullptr;
	// With count 3, indexes 0 to 2 pass, while 3 or -1 records a fault and gives null. The item
	// comes back without a retain, so it is borrowed from the array.
	if (o && (index < 0 || (size_t)index >= o->count))
		sim_trace_fault("index %ld is outside 0..%zu", index, o->count);
	else if (o)
		item = o->items[index];
	sim_trace_object(item);
	sim_call_end();
	return item;
}

SIM_EXPORT CFTypeID CFGetTypeID(CFTypeRef object)
{
	sim_object *o = sim_call_begin_on("CFGetTypeID", object, 0, "object");
	CFTypeID id = o ? sim_kind_type_id(o->kind) : 0;
	sim_trace_add(" -> %lu", id);
	sim_call_end();
	return id;
}

/* CFStringGetTypeID and CFNumberGetTypeID: the type id of one kind. */
static CFTypeID kind_type_id(const char *function, int kind)
{
	sim_call_begin(function);
	// Uses the same mapping as CFGetTypeID, so comparing the two ids tests an object's kind.
	CFTypeID id = sim_kind_type_id(kind);
	sim_trace_add(" -> %lu", id);
	sim_call_end();
	return id;
}

SIM_EXPORT CFTypeID CFStringGetTypeID(void)
{
	return kind_type_id("CFStringGetTypeID", SIM_STRING);
}

SIM_EXPORT CFTypeID CFNumberGetTypeID(void)
{
	return kind_type_id("CFNumberGetTypeID", SIM_NUMBER);
}

/* The UTF-8 form of a simulated string is its bytes, whatever they are.
 * A string that does not fit fails as CoreFoundation's converting path does
 * (CFString.c, the branch that encodes the string): false, and only byte 0
 * of the buffer set to zero, so a caller sees the empty name whatever the
 * buffer held. Its 8-bit fast path, taken for an ASCII string, writes
 * nothing on that failure, which a caller that zero-filled its buffer cannot
 * tell apart. */
SIM_EXPORT Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex buffer_size,
                                      CFStringEncoding encoding)
{
	sim_call_begin("CFStringGetCString");
	sim_trace_object(string);
	sim_trace_add(" %ld", buffer_size);
	sim_trace_encoding(encoding);
	sim_object *o = sim_object_get(string, SIM_STRING, "string");
	if (!buffer)
		sim_trace_fault("buffer is NULL");
	// An injected failure leaves the buffer untouched, unlike a string that is too long.
	if (sim_call_fails(nullptr, "false"))
		return 0;
	Boolean fits = 0;
	int emptied = 0;
	if (o && buffer && buffer_size > 0 && encoding == kCFStringEncodingUTF8) {
		// The strict comparison leaves room for the terminator: a 4-byte string needs a
		// buffer_size of 5.
		fits = o->length < (size_t)buffer_size;
		if (fits) {
			if (o->length)
				memcpy(buffer, o->bytes, o->length);
			buffer[o->length] = 0;
		} else {
			buffer[0] = 0;
			emptied = 1;
		}
	}
	sim_trace_add(fits ? " -> true" : " -> false");
	if (fits)
		sim_trace_quoted(" ", o->bytes, o->length);
	else if (emptied)
		sim_trace_add(" \"\"");
	sim_call_end();
	return fits;
}

SIM_EXPORT void CFRelease(CFTypeRef object)
{
	// Does not ask sim_call_fails, so no fault rule can block a release and releases do not shift
	// the fallible count.
	sim_object *o = sim_call_begin_on("CFRelease", object, 0, "object");
	if (o)
		sim_object_release(o);
	sim_call_end();
}
