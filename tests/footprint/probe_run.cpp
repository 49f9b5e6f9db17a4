/*
 * Runs a program with a filtered copy of this process's environment and keeps the files of the run
 * in one temporary directory. The directory is made by the first call that needs its path and
 * removed when the process exits normally, unless FOOTPRINT_KEEP is set and not empty.
 */
#include "probe_run.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sstream>

extern char **environ;

namespace {

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

// The directory lives as long as the test process; FOOTPRINT_KEEP=1 keeps
// it for a look at the traces and reports.
struct scratch {
	std::string dir;
	scratch()
	{
		char pattern[] = "/tmp/footprint-XXXXXX";
		const char *made = mkdtemp(pattern);
		if (made == nullptr) {
			perror("footprint: mkdtemp");
			abort();
		}
		dir = made;
	}
	~scratch()
	{
		const char *keep = getenv("FOOTPRINT_KEEP");
		// FTW_DEPTH visits a directory after its contents, since remove() fails on one that is not
		// empty; FTW_PHYS removes symbolic links without following them.
		if (keep == nullptr || *keep == '\0')
			nftw(dir.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
	}
};

} // namespace

const std::string &scratch_dir()
{
	static scratch made;
	return made.dir;
}

std::string write_scratch_file(const std::string &name, const std::string &text)
{
	std::string path = scratch_dir() + "/" + name;
	write_file(path, text);
	return path;
}

static bool steers_the_run(const char *entry)
{
	// A prefix ending in "=" matches one variable exactly; the others match a family, such as
	// THERMAL_SIM_TRACE and THERMAL_SIM_PROFILE.
	static const char *const prefixes[] = {"THERMAL_SIM_", "FOOTPRINT_", "LD_PRELOAD=",
	                                       "LD_DEBUG=", "LD_AUDIT=", "LD_BIND_NOW="};
	for (const char *prefix : prefixes)
		if (strncmp(entry, prefix, strlen(prefix)) == 0)
			return true;
	return false;
}

probe_result run_probe(const std::string &program, const std::vector<std::string> &settings)
{
	std::vector<std::string> environment;
	for (char **entry = environ; *entry != nullptr; entry++)
		if (!steers_the_run(*entry))
			environment.push_back(*entry);
	// Added after the filter, so a test can still set the very variables that were dropped.
	environment.insert(environment.end(), settings.begin(), settings.end());

	probe_result result = run_program(program, environment, scratch_dir());
	result.err += result.setup_error;
	return result;
}

std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	std::string line;
	while (std::getline(stream, line))
		lines.push_back(line);
	return lines;
}
