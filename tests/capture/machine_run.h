/* Runs of the built programs on simulated machines. The only use this
 * folder makes of the child-process runner in tests/support. */
#ifndef TESTS_CAPTURE_MACHINE_RUN_H
#define TESTS_CAPTURE_MACHINE_RUN_H

#include <string>
#include <vector>

struct machine_run {
	bool exited = false; /* false: killed by a signal, or could not start */
	int status = -1;
	std::string out;
	std::string err;
	std::vector<std::string> trace; /* the simulator's trace, one entry per line */
	std::string setup_error;
};

/* Runs program on the machine described by profile, or on the simulator's
 * built-in machine when profile is null, with a trace file and nothing else
 * in its environment. */
machine_run run_on(const char *program, const std::string *profile);

#endif
