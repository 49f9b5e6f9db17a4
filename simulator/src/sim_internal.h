/* Shared state and helpers of the simulated platform. Everything here lives
 * in libthermal_sim, so a process has exactly one machine, one ledger and
 * one trace, whichever program or test calls into it. The library exports
 * only the platform's names and the in-process API (sim.h), each marked
 * SIM_EXPORT; everything else stays inside it. */
#ifndef THERMAL_SIM_INTERNAL_H
#define THERMAL_SIM_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

#include "host_loader.h"

/* Only what is marked so leaves the library. The simulator calls the
 * compiler's __builtin_isnan, __builtin_isinf and __builtin_signbit, not
 * <cmath>'s: an unoptimised build emits those as weak functions of
 * namespace std, which is of default visibility, and so exports them. */
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

/* ---- machine profile ------------------------------------------------------- */

enum sim_product { SIM_PRODUCT_STRING, SIM_PRODUCT_NONE, SIM_PRODUCT_NUMBER };
enum sim_smc_service { SIM_SMC_PRESENT, SIM_SMC_ABSENT, SIM_SMC_REFUSED };
enum sim_mode { SIM_MODE_OK, SIM_MODE_FAIL, SIM_MODE_SHORT, SIM_MODE_RESULT };
/* What IOHIDEventSystemClientCopyServices gives when no service matches. */
enum sim_empty_list { SIM_EMPTY_ARRAY, SIM_EMPTY_NULL };

/* Bytes kept in sim_profile::pool. */
struct sim_text {
	size_t offset;
	size_t length;
	int given;
};

struct sim_hid_service {
	sim_text name; /* given unless product is none or number */
	int product;   /* sim_product */
	int has_temperature;
	double temperature;
	uint32_t page;
	uint32_t usage;
};

struct sim_smc_key {
	unsigned char code[4]; /* in reading order, "Tg0U" */
	unsigned char type[4];
	unsigned char bytes[32];
	unsigned byte_count;
	unsigned size;
	int info_mode;
	unsigned info_result;
	int read_mode;
	unsigned read_result;
	unsigned listed; /* the indices of the listing it stands at, one after another */
};

/* One fault line: calls of `function` (any fallible call when null) whose
 * argument is `argument` (when given) fail; all of them when occurrence is
 * 0, else only the occurrence-th such call of the run, or that one and every
 * later one when `onward`. */
struct sim_fault_rule {
	const char *function;
	sim_text argument;
	uint64_t occurrence;
	int onward;
};

#define SIM_MAX_SERVICES 100000
#define SIM_MAX_LISTED 100 /* the indices one key stands at in the listing */
#define SIM_MAX_FAULT_RULES 256
#define SIM_MAX_PROFILE_BYTES 16777216u /* 16 MiB */

struct sim_profile {
	unsigned char *pool; /* bytes of every sim_text */
	size_t pool_length;
	size_t pool_capacity;
	sim_hid_service *services;
	size_t service_count;
	size_t service_capacity;
	sim_smc_key *keys; /* in profile order */
	size_t key_count;
	size_t listing_length; /* the keys' indices in the listing, all told */
	size_t key_capacity;
	int smc_service;    /* sim_smc_service */
	int services_empty; /* sim_empty_list */
	sim_text mac_model;
	sim_text mac_version;
	sim_text mac_build;
	sim_fault_rule fault_rules[SIM_MAX_FAULT_RULES];
	size_t fault_rule_count;
};

/* Parses `text`; on error writes "profile NAME:LINE: what" into `error` and
 * returns nonzero, leaving `out` empty. */
int sim_profile_parse(const char *name, const unsigned char *text, size_t length, sim_profile *out,
                      char *error, size_t error_size);
void sim_profile_free(sim_profile *profile);

extern sim_profile sim_machine;

/* ---- objects and ledger ---------------------------------------------------- */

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

#define SIM_MAX_OBJECTS (1u << 20)

void sim_objects_reset(void);
/* New +1 object of `kind`, or null when the ledger is full. */
sim_object *sim_object_new(int kind, const void **handle);
/* Finds the live object behind `handle`; wanted_kind 0 accepts any kind.
 * On failure records the caller fault on the current trace line (named
 * after `role`) and returns null. */
sim_object *sim_object_get(const void *handle, int wanted_kind, const char *role);
void sim_object_release(sim_object *object);
void sim_object_retain(sim_object *object);
long sim_objects_live(void);
CFTypeID sim_kind_type_id(int kind);
int sim_string_equals(const sim_object *string, const char *text);
/* The bytes of the UTF-8 character at bytes[0], 1 to 4, where `left` bytes
 * remain; 1 also for a byte that starts no well-formed sequence. */
size_t sim_utf8_character_size(const unsigned char *bytes, size_t left);

/* IOKit service objects and connections. */
enum sim_io_kind { SIM_IO_SERVICE = 1, SIM_IO_CONNECTION };
void sim_io_reset(void);
unsigned sim_io_new(int kind); /* 0 when the table is full */
/* 1 when `value` names an open object of `kind`; else records a fault. */
int sim_io_get(unsigned value, int kind, const char *role);
void sim_io_close(unsigned value);
long sim_io_live(void);
/* An IOKit object as svcN or connN, or a number not ours as itself. */
void sim_trace_io(unsigned value);

/* Libraries loaded through the simulated loader. */
void sim_libraries_reset(void);
long sim_libraries_live(void);

/* ---- one simulated call ----------------------------------------------------
 * Every platform call starts with sim_call_begin and ends with sim_call_end
 * or sim_call_end_object; a fallible one asks sim_call_fails in between,
 * once its arguments are traced. */

/* Starts the simulator if the program's first call came before its
 * constructor did, and begins the call's trace line. */
void sim_call_begin(const char *function);
/* The same for a call whose first argument is an object: traces it and
 * returns it (see sim_object_get). */
sim_object *sim_call_begin_on(const char *function, const void *handle, int wanted_kind,
                              const char *role);
/* Counts one fallible call and says whether the profile's fault rules make
 * it fail (`argument` is what a rule with an argument compares, else null).
 * When it fails the line is ended as " -> RESULT fault". */
int sim_call_fails(const char *argument, const char *result_format, ...)
	__attribute__((format(printf, 2, 3)));
void sim_call_end(void);
/* Ends the line as " -> OBJECT". */
void sim_call_end_object(const void *handle);
void sim_calls_reset(void);
uint64_t sim_fallible_calls(void);

/* ---- trace ----------------------------------------------------------------- */

/* Writes all n bytes to fd, going on after an interruption; false, with
 * errno, when a write fails. */
bool sim_write_all(int fd, const char *text, size_t n);
void sim_trace_reset(void);
/* From now on keep the trace text in memory for sim_trace_text (in-process use). */
void sim_trace_keep_text(void);
/* Opens the trace file: 0, or the errno of the failure. */
int sim_trace_open_file(const char *path);
/* 0, or the errno of the first write to the trace file that failed. */
int sim_trace_file_error(void);
void sim_trace_begin(const char *function);
/* Whether the line begun last is kept anywhere; describing it is wasted work if not. */
int sim_trace_line_wanted(void);
void sim_trace_add(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* Appends prefix, then the bytes quoted with the profile's escapes. */
void sim_trace_quoted(const char *prefix, const unsigned char *bytes, size_t length);
/* A C string quoted, or NULL. */
void sim_trace_string(const char *text);
/* An object as #ID, CFSTR("text"), NULL or foreign (not ours). */
void sim_trace_object(const void *handle);
void sim_trace_object_after(const char *prefix, const void *handle);
void sim_trace_double(double value);
/* A string encoding: kCFStringEncodingUTF8 by name, any other in hex. */
void sim_trace_encoding(CFStringEncoding encoding);
void sim_trace_code(int code);
void sim_trace_fault(const char *format, ...) __attribute__((format(printf, 1, 2)));
void sim_trace_end(void);
void sim_trace_raw_line(const char *text);

void sim_ensure_started(void);

#endif
