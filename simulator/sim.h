/* In-process control of the simulated platform, for tests and fuzzers that
   run whole program passes in one process. */
#ifndef THERMAL_SIM_H
#define THERMAL_SIM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the machine with the profile in text[0..length) and resets
   everything: objects, ledger, trace (and the trace file), fault counter.
   `name` stands for the file name in messages. Returns 0, or 2 for a bad
   profile, with "profile NAME:LINE: what is wrong" in `error` (cut to
   error_size) and an empty machine in place: no HID services, no AppleSMC. */
int sim_load_profile(const char *name, const char *text, size_t length, char *error,
                     size_t error_size);

/* Same as loading the built-in default profile. */
void sim_load_default_profile(void);

/* The built-in default profile, zero-terminated. */
const char *sim_default_profile_text(void);

/* The trace since the last reset, zero-terminated, valid until the next
   platform call. */
const char *sim_trace_text(void);
size_t sim_trace_length(void);

/* Objects, service objects, connections and libraries still held. */
long sim_live_count(void);

/* Fallible platform calls made since the last reset. */
unsigned long long sim_fallible_count(void);

/* Caller faults (FAULT in the trace) recorded since the last reset. */
long sim_fault_count(void);

#ifdef __cplusplus
}
#endif

#endif
