/* The ledger of the CoreFoundation objects the platform hands out (strings,
 * numbers, dictionaries, arrays and the HID client, service and event), and
 * how the trace names them. Handles are encoded ids, never addresses. */
#ifndef THERMAL_SIM_LEDGER_H
#define THERMAL_SIM_LEDGER_H

#include <stddef.h>
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

enum sim_kind {
	SIM_STRING = 1,
	SIM_NUMBER,
	SIM_DICTIONARY,
	SIM_ARRAY,
	SIM_HID_CLIENT,
	SIM_HID_SERVICE,
	SIM_HID_EVENT
};

struct sim_object {
	int kind;
	int is_constant;
	long refs; /* 0 once freed; the slot stays as a tombstone until reset */
	unsigned id;
	/* string */
	const unsigned char *bytes;
	size_t length;
	/* number */
	int64_t number;
	/* dictionary (entries) and array (items) */
	const void **keys;
	const void **items;
	size_t count;
	int retains_keys;
	int retains_values;
	char *matching_class; /* dictionary made by IOServiceMatching */
	/* HID client */
	int matching_set;
	int match_page_any, match_usage_any;
	int64_t match_page, match_usage;
	/* HID service and event */
	size_t service_index;
	double temperature;
};

/* New +1 object of `kind`, or null when the ledger is full. */
sim_object *sim_object_new(int kind, const void **handle);
/* Finds the live object behind `handle`; wanted_kind 0 accepts any kind.
 * On failure records the caller fault on the current trace line (named
 * after `role`) and returns null. */
sim_object *sim_object_get(const void *handle, int wanted_kind, const char *role);
void sim_object_release(sim_object *object);
void sim_object_retain(sim_object *object);
CFTypeID sim_kind_type_id(int kind);
int sim_string_equals(const sim_object *string, const char *text);

/* An object as #ID, CFSTR("text"), NULL or foreign (not ours), after a
 * space or after `prefix`. */
void sim_trace_object(const void *handle);
void sim_trace_object_after(const char *prefix, const void *handle);

#endif
