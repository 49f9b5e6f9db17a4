/* Simulated HID event-system client: lists the profile's services, filters
 * them by the matching dictionary, and hands out names and temperatures.
 * These are IOKit's functions, in no public header: the probes find them
 * with dlsym in what dlopen of the IOKit path gives, this library. */
#include <stdlib.h>
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "call.h"
#include "export.h"
#include "ledger.h"
#include "profile.h"
#include "trace.h"

namespace {

const int64_t TEMPERATURE_EVENT = 15;
const int32_t TEMPERATURE_FIELD = 0xF0000;

/* Reads an integer entry of a matching dictionary: 1 found, 0 absent,
 * -1 present but not a number. */
int matching_number(const sim_object *dictionary, const char *key, int64_t *out)
{
	for (size_t i = 0; i < dictionary->count; ++i) {
		sim_object *k = sim_object_get(dictionary->keys[i], 0, "matching key");
		if (!k || !sim_string_equals(k, key))
			continue;
		sim_object *v = sim_object_get(dictionary->keys[dictionary->count + i], 0,
		                               "matching value");
		if (!v || v->kind != SIM_NUMBER)
			return -1;
		*out = v->number;
		return 1;
	}
	return 0;
}

int service_matches(const sim_object *client, const sim_hid_service *s)
{
	if (!client->matching_set)
		return 1;
	if (client->match_page < 0 || client->match_usage < 0)
		return 0; /* "none" */
	return (client->match_page_any || client->match_page == static_cast<int64_t>(s->page)) &&
	       (client->match_usage_any || client->match_usage == static_cast<int64_t>(s->usage));
}

void trace_criterion(const char *name, int any, int64_t value)
{
	if (any)
		sim_trace_add(" %s=any", name);
	else if (value < 0)
		sim_trace_add(" %s=none", name);
	else
		sim_trace_add(" %s=0x%llx", name, static_cast<unsigned long long>(value));
}

} /* namespace */

SIM_EXPORT CFTypeRef IOHIDEventSystemClientCreate(CFAllocatorRef)
{
	sim_call_begin("IOHIDEventSystemClientCreate");
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	sim_object_new(SIM_HID_CLIENT, &handle);
	sim_call_end_object(handle);
	return handle;
}

/* A null dictionary lifts the matching; a missing key matches any value; a
 * key whose value is not a number matches nothing. */
SIM_EXPORT void IOHIDEventSystemClientSetMatching(CFTypeRef client, CFDictionaryRef matching)
{
	sim_object *c = sim_call_begin_on("IOHIDEventSystemClientSetMatching", client,
	                                  SIM_HID_CLIENT, "client");
	sim_trace_object(matching);
	sim_object *d = matching ? sim_object_get(matching, SIM_DICTIONARY, "matching") : nullptr;
	if (c && !matching) {
		c->matching_set = 0;
		sim_trace_add(" -> all");
	} else if (c && d) {
		int64_t page = 0, usage = 0;
		int has_page = matching_number(d, "PrimaryUsagePage", &page);
		int has_usage = matching_number(d, "PrimaryUsage", &usage);
		c->matching_set = 1;
		c->match_page_any = has_page == 0;
		c->match_usage_any = has_usage == 0;
		c->match_page = has_page < 0 || page < 0 ? -1 : page;
		c->match_usage = has_usage < 0 || usage < 0 ? -1 : usage;
		sim_trace_add(" ->");
		trace_criterion("page", c->match_page_any, c->match_page);
		trace_criterion("usage", c->match_usage_any, c->match_usage);
	}
	sim_call_end();
}

SIM_EXPORT CFArrayRef IOHIDEventSystemClientCopyServices(CFTypeRef client)
{
	sim_object *c = sim_call_begin_on("IOHIDEventSystemClientCopyServices", client,
	                                  SIM_HID_CLIENT, "client");
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	sim_object client_copy = sim_object();
	if (c)
		client_copy = *c; /* creating objects below may move the ledger */
	c = c ? &client_copy : nullptr;
	size_t matched = 0;
	for (size_t i = 0; c && i < sim_machine.service_count; ++i)
		matched += service_matches(c, &sim_machine.services[i]) ? 1u : 0u;
	/* With nothing to list a Mac may give NULL or an empty array
	 * (IOHIDEventSystemClient.h); the profile says which. */
	int none = c && !matched && sim_machine.services_empty == SIM_EMPTY_NULL;
	sim_object *array = c && !none ? sim_object_new(SIM_ARRAY, &handle) : nullptr;
	if (array) {
		array->items =
			matched ? (const void **)malloc(matched * sizeof *array->items) : nullptr;
		/* Each service object's one reference belongs to the array. */
		for (size_t i = 0; i < sim_machine.service_count && array->count < matched; ++i) {
			if (!service_matches(c, &sim_machine.services[i]) || !array->items)
				continue;
			const void *service_handle = nullptr;
			sim_object *s = sim_object_new(SIM_HID_SERVICE, &service_handle);
			if (!s)
				break;
			s->service_index = i;
			/* The ledger may have moved: look the array up again. */
			array = sim_object_get(handle, SIM_ARRAY, "array");
			array->items[array->count++] = service_handle;
		}
	}
	sim_trace_add(" ->");
	sim_trace_object(handle);
	if (array)
		sim_trace_add(" (%zu)", array->count);
	sim_call_end();
	return (CFArrayRef)handle;
}

SIM_EXPORT CFTypeRef IOHIDServiceClientCopyProperty(CFTypeRef service, CFStringRef key)
{
	sim_object *s = sim_call_begin_on("IOHIDServiceClientCopyProperty", service,
	                                  SIM_HID_SERVICE, "service");
	sim_trace_object(key);
	sim_object *k = sim_object_get(key, SIM_STRING, "key");
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	if (s && k && sim_string_equals(k, "Product")) {
		const sim_hid_service *profile = &sim_machine.services[s->service_index];
		if (profile->product == SIM_PRODUCT_STRING) {
			sim_object *name = sim_object_new(SIM_STRING, &handle);
			if (name) {
				name->bytes = sim_machine.pool + profile->name.offset;
				name->length = profile->name.length;
			}
		} else if (profile->product == SIM_PRODUCT_NUMBER) {
			sim_object *number = sim_object_new(SIM_NUMBER, &handle);
			if (number)
				number->number = (int64_t)(profile - sim_machine.services);
		}
	}
	sim_call_end_object(handle);
	return handle;
}

SIM_EXPORT CFTypeRef IOHIDServiceClientCopyEvent(CFTypeRef service, uint32_t type,
                                                 CFTypeRef matching, uint32_t options)
{
	sim_object *s = sim_call_begin_on("IOHIDServiceClientCopyEvent", service, SIM_HID_SERVICE,
	                                  "service");
	sim_trace_add(" %u", type);
	/* No matching event is the usual case, shown as 0. */
	if (matching)
		sim_trace_object(matching);
	else
		sim_trace_add(" 0");
	sim_trace_add(" %u", options);
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	if (s && type == TEMPERATURE_EVENT &&
	    sim_machine.services[s->service_index].has_temperature) {
		double temperature = sim_machine.services[s->service_index].temperature;
		sim_object *event = sim_object_new(SIM_HID_EVENT, &handle);
		if (event)
			event->temperature = temperature;
	}
	sim_call_end_object(handle);
	return handle;
}

SIM_EXPORT double IOHIDEventGetFloatValue(CFTypeRef event, int32_t field)
{
	sim_object *e = sim_call_begin_on("IOHIDEventGetFloatValue", event, SIM_HID_EVENT, "event");
	sim_trace_add(" 0x%x ->", (unsigned)field);
	double value = e && field == TEMPERATURE_FIELD ? e->temperature : 0.0;
	sim_trace_double(value);
	sim_call_end();
	return value;
}
