/*
 * Runs a program with its trace, and its profile if there is one, as files at fixed paths in one
 * scratch folder, and gathers the result. Runs reuse those paths, so they must not overlap.
 */
#include "machine_run.h"

#include <stdlib.h>
#include <unistd.h>

#include "run_program.h"

namespace {

/* One scratch folder for the whole test program, removed at exit. */
struct scratch_dir {
	std::string path;
	scratch_dir()
	{
		char name[] = "/tmp/thermal-capture-XXXXXX";
		if (mkdtemp(name) != nullptr)
			path = name;
	}
	~scratch_dir()
	{
		if (path.empty())
			return;
		// rmdir removes only an empty folder, so both files go first.
		unlink((path + "/machine.profile").c_str());
		unlink((path + "/trace").c_str());
		rmdir(path.c_str());
	}
};

// A final newline adds no empty entry, but blank lines inside are kept: "a\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

} // namespace

machine_run run_on(const char *program, const std::string *profile)
{
	// Made on the first call; if that fails, every later call reports the setup error too.
	static scratch_dir scratch;
	machine_run run;
	if (scratch.path.empty()) {
		run.setup_error = "no scratch folder";
		return run;
	}
	std::string trace_path = scratch.path + "/trace";
	std::string profile_path = scratch.path + "/machine.profile";
	std::vector<std::string> environment = {"THERMAL_SIM_TRACE=" + trace_path};
	if (profile != nullptr) {
		if (!write_file(profile_path, *profile)) {
			run.setup_error = "cannot write " + profile_path;
			return run;
		}
		environment.push_back("THERMAL_SIM_PROFILE=" + profile_path);
	}
	// Otherwise a program that writes no trace would appear to have made the previous run's calls.
	unlink(trace_path.c_str());
	program_result result = run_program(program, environment, scratch.path);
	run.exited = result.exited;
	run.status = result.status;
	run.out = result.out;
	run.err = result.err;
	run.setup_error = result.setup_error;
	run.trace = lines_of(read_file(trace_path));
	return run;
}
