// Runs one of the built programs as a child process on a simulated machine.
#ifndef FOOTPRINT_PROBE_RUN_H
#define FOOTPRINT_PROBE_RUN_H

#include <string>
#include <vector>

#include "run_program.h"

/* A failure to start or wait for the program is reported in err. */
typedef program_result probe_result;

// A fresh directory for this test process's files, made on first use.
const std::string &scratch_dir();
// Writes text to a new file under scratch_dir() and returns its path.
std::string write_scratch_file(const std::string &name, const std::string &text);

// Runs `program` with no arguments and the caller's environment, less
// every variable that steers the simulator, the loader or the checks,
// plus `settings` ("NAME=value" each).
probe_result run_probe(const std::string &program, const std::vector<std::string> &settings);

// The lines of `text`, without their newlines.
std::vector<std::string> split_lines(const std::string &text);

#endif
