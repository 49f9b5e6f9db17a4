/*
 * Turns a program path and an environment list into a run_probe request for the built-in machine
 * with no trace, and copies the outcome back without the trace.
 */
#include "run_program.h"

#include "probe_run.h"

program_result run_program(const std::string &program, const std::vector<std::string> &environment,
                           const std::string &dir)
{
	(void)dir;
	probe_request request;
	request.program = program;
	request.builtin_machine = true;
	request.settings = environment;
	request.trace = false;
	probe_run run = run_probe(request);

	program_result result;
	result.exited = run.exited;
	result.status = run.status;
	result.out = run.out;
	result.err = run.err;
	result.setup_error = run.setup_error;
	return result;
}
