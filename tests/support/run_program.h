#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <string>
#include <vector>

/* One run of a built program as a child process. */
struct program_result {
	bool exited = false;     /* false: killed by a signal, or could not start */
	int status = -1;         /* the exit status when exited; 128+signal when killed */
	std::string out;         /* standard output, every byte */
	std::string err;         /* standard error, every byte */
	std::string setup_error; /* set when the program could not be run at all */
};

/* Runs program with no arguments, exactly the given environment ("NAME=value"
 * each) and standard input from /dev/null. Its output goes through files
 * made in dir, which are removed afterwards. */
program_result run_program(const std::string &program, const std::vector<std::string> &environment,
                           const std::string &dir);

bool write_file(const std::string &path, const std::string &text);
/* The file's bytes; empty when it cannot be read. */
std::string read_file(const std::string &path);

#endif
