#ifndef TESTS_E2E_PROBE_RUN_H
#define TESTS_E2E_PROBE_RUN_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

/* One run of a built probe on a simulated machine described by a profile
 * text, with everything the run left behind. */
struct probe_run {
	bool exited = false;  /* false: killed by a signal, or could not start */
	int status = -1;      /* exit status when exited */
	std::string out;      /* standard output, every byte */
	std::string err;      /* standard error, every byte */
	std::vector<std::string> trace; /* the simulator's trace, one entry per line */
	std::string setup_error; /* set when the test itself could not run the probe */
};

/* Runs program with THERMAL_SIM_PROFILE naming a file that holds profile
 * (the simulator's built-in machine when profile is null) and
 * THERMAL_SIM_TRACE naming a fresh trace file; nothing else is in its
 * environment. */
probe_run run_probe(const char *program, const char *profile);
inline probe_run run_probe(const char *program, const std::string &profile)
{
	return run_probe(program, profile.c_str());
}

/* What every run must show, whatever the machine: exit status 0, nothing on
 * standard error, no call the simulator flagged as a caller's fault, and
 * nothing still held at exit. */
::testing::AssertionResult clean_run(const probe_run &run);

/* The platform calls of the trace: every line but the closing "fallible N"
 * and "live N". */
std::vector<std::string> platform_calls(const probe_run &run);
/* N of the closing "fallible N" line, or -1 when it is missing. */
long fallible_calls(const probe_run &run);

/* The trace lines whose first word is function, in order. */
std::vector<std::string> calls_to(const probe_run &run, const std::string &function);
/* The first words of the trace lines, in order (the platform calls made). */
std::vector<std::string> call_names(const probe_run &run);

#endif
