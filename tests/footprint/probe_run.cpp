#include "probe_run.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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
	std::ofstream(path, std::ios::binary) << text;
	return path;
}

std::string read_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

static bool steers_the_run(const char *entry)
{
	static const char *const prefixes[] = {"THERMAL_SIM_", "FOOTPRINT_", "LD_PRELOAD=",
	                                       "LD_DEBUG=", "LD_AUDIT=", "LD_BIND_NOW="};
	for (const char *prefix : prefixes)
		if (strncmp(entry, prefix, strlen(prefix)) == 0)
			return true;
	return false;
}

probe_result run_probe(const std::string &program, const std::vector<std::string> &settings)
{
	static unsigned runs;
	std::string stem = scratch_dir() + "/run" + std::to_string(++runs);
	std::string out_path = stem + ".out", err_path = stem + ".err";

	std::vector<std::string> environment;
	for (char **entry = environ; *entry != nullptr; entry++)
		if (!steers_the_run(*entry))
			environment.push_back(*entry);
	environment.insert(environment.end(), settings.begin(), settings.end());
	std::vector<char *> envp;
	for (std::string &entry : environment)
		envp.push_back(&entry[0]);
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
	                                 0644);
	posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
	                                 0644);
	std::string program_copy = program;
	char *argv[] = {&program_copy[0], nullptr};
	pid_t pid;
	probe_result result;
	int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		result.err = "cannot start " + program + ": " + strerror(spawned);
		return result;
	}
	int wait_status = 0;
	while (waitpid(pid, &wait_status, 0) < 0) {
		if (errno != EINTR) {
			result.err = "cannot wait for " + program + ": " + strerror(errno);
			return result;
		}
	}
	result.exited = WIFEXITED(wait_status);
	result.status = result.exited ? WEXITSTATUS(wait_status) : -1;
	result.out = read_file(out_path);
	result.err = read_file(err_path);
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
