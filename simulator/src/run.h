/* A run, from its start to what it leaves: startup.cpp starts it from the
 * environment or the in-process API (sim.h), resets every part for a new
 * profile, and at exit writes what the run left to the trace. */
#ifndef THERMAL_SIM_RUN_H
#define THERMAL_SIM_RUN_H

#include <stddef.h>
#include <stdint.h>

/* The objects one run may hold in each ledger, so that memory stays bounded
 * across any number of runs; creating one more fails. */
#define SIM_MAX_OBJECTS (1u << 20)

/* Starts the simulator from the environment, unless it is started. */
void sim_ensure_started(void);

/* Each part's reset, and what it holds still: CF objects (ledger.cpp),
 * IOKit objects (io_ledger.cpp), loaded libraries (loader.cpp). */
void sim_objects_reset(void);
long sim_objects_live(void);
void sim_io_reset(void);
long sim_io_live(void);
void sim_libraries_reset(void);
long sim_libraries_live(void);
/* The fallible calls and the fault rules' counts (call.cpp). */
void sim_calls_reset(void);
uint64_t sim_fallible_calls(void);

/* The trace (trace.cpp). */
void sim_trace_reset(void);
/* From now on keep the trace text in memory for sim_trace_text (in-process use). */
void sim_trace_keep_text(void);
/* Opens the trace file: 0, or the errno of the failure. */
int sim_trace_open_file(const char *path);
/* 0, or the errno of the first write to the trace file that failed. */
int sim_trace_file_error(void);
void sim_trace_raw_line(const char *text);
/* Writes all n bytes to fd, going on after an interruption; false, with
 * errno, when a write fails. The trace file's writer, and the setup
 * errors'. */
bool sim_write_all(int fd, const char *text, size_t n);

#endif
