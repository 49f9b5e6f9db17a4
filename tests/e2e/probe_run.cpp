/*
 * Runs a probe program once in a temporary directory and turns what it leaves into a probe_run
 * that tests can question. run_probe writes the profile, starts the program with the simulator's
 * variables, reads the trace and removes the files. The other functions only read the finished
 * result: clean_run judges it as a whole, and the rest pick lines out of the trace.
 */
#include "probe_run.h"

#include <stdlib.h>
#include <unistd.h>

#include "run_program.h"

// Empty text gives no lines, and a final newline adds no empty entry: "a\n\nb\n" gives "a", "" and
// "b".
static std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			// The mark keeps a cut-off last line from passing as a whole one: "live 0" without its
			// newline fails clean_run.
			lines.push_back(text.substr(start) + " <no newline>");
			break;
		}
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

probe_run run_probe(const char *program, const char *profile)
{
	probe_run run;
	// mkdtemp replaces the X characters in place, so this must be a writable array.
	char dir_template[] = "/tmp/thermal-e2e-XXXXXX";
	if (mkdtemp(dir_template) == nullptr) {
		run.setup_error = "mkdtemp failed";
		return run;
	}
	std::string dir = dir_template;
	std::string profile_path = dir + "/machine.profile";
	std::string trace_path = dir + "/trace";
	std::vector<std::string> environment = {"THERMAL_SIM_TRACE=" + trace_path};
	if (profile != nullptr) {
		if (!write_file(profile_path, profile)) {
			run.setup_error = "cannot write the profile";
			rmdir(dir.c_str());
			return run;
		}
		environment.push_back("THERMAL_SIM_PROFILE=" + profile_path);
	}

	program_result result = run_program(program, environment, dir);
	run.exited = result.exited;
	run.status = result.status;
	run.out = result.out;
	run.err = result.err;
	run.setup_error = result.setup_error;
	// The trace has to be read before the unlink below removes it.
	run.trace = split_lines(read_file(trace_path));

	// Without a profile there is no such file, and the failed unlink does no harm. Both files must
	// go first, because rmdir removes only an empty directory.
	unlink(profile_path.c_str());
	unlink(trace_path.c_str());
	rmdir(dir.c_str());
	return run;
}

// The character after the prefix must be a space or the end of the line, so "CFNumber" does not
// pick up "CFNumberCreate" lines.
std::vector<std::string> calls_to(const probe_run &run, const std::string &function)
{
	std::vector<std::string> lines;
	for (const std::string &line : run.trace)
		if (line.compare(0, function.size(), function) == 0 &&
		    (line.size() == function.size() || line[function.size()] == ' '))
			lines.push_back(line);
	return lines;
}

std::vector<std::string> call_names(const probe_run &run)
{
	std::vector<std::string> names;
	for (const std::string &line : run.trace)
		names.push_back(line.substr(0, line.find(' ')));
	return names;
}

::testing::AssertionResult clean_run(const probe_run &run)
{
	// A setup error comes first, because the fields tested after it mean nothing when the probe
	// did not run.
	if (!run.setup_error.empty())
		return ::testing::AssertionFailure() << run.setup_error;
	if (!run.exited)
		return ::testing::AssertionFailure() << "ended by signal " << run.status - 128;
	if (run.status != 0)
		return ::testing::AssertionFailure() << "exit status " << run.status;
	if (!run.err.empty())
		return ::testing::AssertionFailure() << "standard error: " << run.err;
	// The search is case-sensitive: " FAULT " marks a caller's error, while a lowercase "fault"
	// ends a call that the profile made fail.
	for (const std::string &line : run.trace)
		if (line.find(" FAULT ") != std::string::npos || line == "trace-truncated")
			return ::testing::AssertionFailure() << "trace: " << line;
	if (run.trace.empty() || run.trace.back() != "live 0")
		return ::testing::AssertionFailure()
		       << "trace ends with \"" << (run.trace.empty() ? "" : run.trace.back())
		       << "\", not \"live 0\"";
	return ::testing::AssertionSuccess();
}

std::vector<std::string> platform_calls(const probe_run &run)
{
	std::vector<std::string> calls;
	for (const std::string &line : run.trace)
		if (line.compare(0, 9, "fallible ") != 0 && line.compare(0, 5, "live ") != 0)
			calls.push_back(line);
	return calls;
}

long fallible_calls(const probe_run &run)
{
	for (const std::string &line : run.trace)
		if (line.compare(0, 9, "fallible ") == 0)
			return strtol(line.c_str() + 9, nullptr, 10);
	return -1;
}
