/* The older call of the footprint checks, kept for them until they call
 * run_probe (probe_run.h) themselves; nothing else uses it. */
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <string>
#include <vector>

#include "files.h"

struct program_result {
	bool exited = false;     /* false: killed by a signal, or could not start */
	int status = -1;         /* the exit status when exited; 128+signal when killed */
	std::string out;         /* standard output, every byte */
	std::string err;         /* standard error, every byte */
	std::string setup_error; /* set when the program could not be run at all */
};

/* Runs program with no arguments and exactly the given environment
 * ("NAME=value" each), through run_probe; dir is no longer used. */
program_result run_program(const std::string &program, const std::vector<std::string> &environment,
                           const std::string &dir);

#endif
