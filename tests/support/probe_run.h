/* Running a built program - a probe, or any other - as a child process on a
 * simulated machine, with everything the run left behind. */
#ifndef TESTS_SUPPORT_PROBE_RUN_H
#define TESTS_SUPPORT_PROBE_RUN_H

#include <string>
#include <vector>

/* What the child's environment starts from; the run's own settings are
 * added to it either way. */
enum environment_policy {
	CLEAN_ENVIRONMENT,     /* nothing */
	INHERITED_ENVIRONMENT, /* this process's environment, less every variable that
	                          steers the simulator (THERMAL_SIM_*), the loader
	                          (LD_PRELOAD, LD_DEBUG, LD_AUDIT, LD_BIND_NOW) */
};

struct probe_request {
	std::string program;
	/* The machine: THERMAL_SIM_PROFILE names a file holding this text;
	 * with builtin_machine, no profile is named and the simulator's built-in
	 * machine runs. */
	std::string profile;
	bool builtin_machine = false;
	std::vector<std::string> arguments; /* after the program's name */
	environment_policy environment = CLEAN_ENVIRONMENT;
	std::vector<std::string> settings; /* "NAME=value" each */
	/* THERMAL_SIM_TRACE names a fresh file, read back into the result. */
	bool trace = true;
};

struct probe_run {
	bool exited = false;            /* false: killed by a signal, or could not start */
	int status = -1;                /* the exit status when exited; 128+signal when killed */
	std::string out;                /* standard output, every byte */
	std::string err;                /* standard error, every byte */
	std::vector<std::string> trace; /* the simulator's trace, one entry per line */
	std::string setup_error;        /* set when the test could not run the program */
};

/* Runs the request with standard input from /dev/null. Its files live in a
 * fresh directory that is removed afterwards. */
probe_run run_probe(const probe_request &request);

/* program on the machine profile describes (the built-in one when profile
 * is null), in a clean environment, traced. */
probe_run run_probe(const char *program, const char *profile);
inline probe_run run_probe(const char *program, const std::string &profile)
{
	return run_probe(program, profile.c_str());
}

#endif
