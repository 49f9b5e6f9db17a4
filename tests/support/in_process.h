/* The simulated machine of this process, for tests and fuzzers that link the
 * simulator and run the programs' code in process (simulator/sim.h). */
#ifndef TESTS_SUPPORT_IN_PROCESS_H
#define TESTS_SUPPORT_IN_PROCESS_H

#include <string>
#include <vector>

#include "sim.h"
#include "trace.h"

/* Replaces the machine with the one profile describes, resetting the
 * objects, the trace and the fault counter. Empty when loaded; otherwise
 * the simulator's message, and the machine is an empty one. */
inline std::string load_machine(const std::string &profile)
{
	char error[512] = "";
	if (sim_load_profile("test", profile.data(), profile.size(), error, sizeof error) != 0)
		return error[0] != '\0' ? error : "the profile was refused";
	return "";
}

/* The trace since the last load, one entry per line. */
inline std::vector<std::string> trace_lines()
{
	return split_lines(sim_trace_text());
}

inline std::string last_trace_line()
{
	std::vector<std::string> lines = trace_lines();
	return lines.empty() ? std::string() : lines.back();
}

#endif
