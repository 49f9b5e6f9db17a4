/*
 * Runs a program as a child process and collects its exit state, output and trace through files in
 * a temporary directory. run_probe makes the directory, builds the environment, writes the profile
 * if one is needed, lets spawn_and_wait run the child to its end, then reads the files back before
 * deleting them. A failure on the way is recorded in setup_error, which keeps it apart from a
 * failure of the program itself.
 */
#include "probe_run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files.h"
#include "trace.h"

/* glibc declares it in <unistd.h>; macOS does not. */
extern char **environ; /* NOLINT(readability-redundant-declaration) */

static bool steers_the_run(const char *entry)
{
	// THERMAL_SIM_ has no '=', so it matches the whole family of names, while the others end in
	// '=' and match one variable exactly: LD_DEBUG_OUTPUT=x is kept.
	static const char *const prefixes[] = {
		"THERMAL_SIM_", "LD_PRELOAD=", "LD_DEBUG=", "LD_AUDIT=", "LD_BIND_NOW="};
	for (const char *prefix : prefixes)
		if (strncmp(entry, prefix, strlen(prefix)) == 0)
			return true;
	return false;
}

static std::vector<std::string> environment_of(const probe_request &request)
{
	std::vector<std::string> environment;
	if (request.environment == INHERITED_ENVIRONMENT)
		for (char **entry = environ; *entry != nullptr; entry++)
			if (!steers_the_run(*entry))
				environment.push_back(*entry);
	environment.insert(environment.end(), request.settings.begin(), request.settings.end());
	return environment;
}

// The list borrows the strings' own buffers, so they must outlive it and stay unchanged while it
// is in use. The closing null pointer is how argv and envp mark their end.
static std::vector<char *> pointers(std::vector<std::string> &strings)
{
	std::vector<char *> list;
	list.reserve(strings.size() + 1);
	for (std::string &s : strings)
		list.push_back(&s[0]);
	list.push_back(nullptr);
	return list;
}

/* Starts the program with its output going to the two files and waits for
 * it. */
static void spawn_and_wait(const probe_request &request, std::vector<std::string> environment,
                           const std::string &out_path, const std::string &err_path, probe_run *run)
{
	std::vector<std::string> argv_strings = {request.program};
	argv_strings.insert(argv_strings.end(), request.arguments.begin(), request.arguments.end());
	std::vector<char *> argv = pointers(argv_strings);
	std::vector<char *> envp = pointers(environment);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
	                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
	                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
	pid_t pid;
	// posix_spawn does not search PATH, so program must be a usable path. It returns the error
	// number directly, which is why strerror gets spawned and not errno.
	int spawned = posix_spawn(&pid, request.program.c_str(), &actions, nullptr, argv.data(),
	                          envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		run->setup_error = "cannot start " + request.program + ": " + strerror(spawned);
		return;
	}

	int wait_status = 0;
	// A signal handled by this process can interrupt the wait; giving up then would leave the
	// child unreaped and its output perhaps incomplete.
	while (waitpid(pid, &wait_status, 0) < 0) {
		if (errno != EINTR) {
			run->setup_error =
				"cannot wait for " + request.program + ": " + strerror(errno);
			return;
		}
	}
	if (WIFEXITED(wait_status)) {
		run->exited = true;
		run->status = WEXITSTATUS(wait_status);
	} else if (WIFSIGNALED(wait_status)) {
		// Follows the shell's convention: a child killed by signal 11 gives 139. exited stays
		// false, which tells this from a program that itself returned 139.
		run->status = 128 + WTERMSIG(wait_status);
	}
}

probe_run run_probe(const probe_request &request)
{
	probe_run run;
	const char *tmp = getenv("TMPDIR");
	std::string dir_template = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
	                           "/thermal-probe-XXXXXX";
	// mkdtemp replaces the X's in the string itself, so the directory's name is known only after
	// this call.
	if (mkdtemp(&dir_template[0]) == nullptr) {
		run.setup_error =
			"cannot make a directory from " + dir_template + ": " + strerror(errno);
		return run;
	}
	const std::string dir = dir_template;
	const std::string profile_path = dir + "/machine.profile";
	const std::string trace_path = dir + "/trace";
	const std::string out_path = dir + "/out";
	const std::string err_path = dir + "/err";

	std::vector<std::string> environment = environment_of(request);
	if (request.trace)
		environment.push_back("THERMAL_SIM_TRACE=" + trace_path);
	if (!request.builtin_machine) {
		if (write_file(profile_path, request.profile))
			environment.push_back("THERMAL_SIM_PROFILE=" + profile_path);
		else
			run.setup_error = "cannot write the profile " + profile_path;
	}

	if (run.setup_error.empty()) {
		spawn_and_wait(request, environment, out_path, err_path, &run);
		run.out = read_file(out_path);
		run.err = read_file(err_path);
		if (request.trace)
			run.trace = split_lines(read_file(trace_path));
	}

	// A file that was never created makes unlink fail, which is ignored. rmdir needs an empty
	// directory, so any new file placed in dir must be added to this list.
	for (const std::string &path : {profile_path, trace_path, out_path, err_path})
		unlink(path.c_str());
	rmdir(dir.c_str());
	return run;
}

probe_run run_probe(const char *program, const char *profile)
{
	probe_request request;
	request.program = program;
	// Null and empty differ: "" still writes a profile, an empty one, and names it to the child.
	request.builtin_machine = profile == nullptr;
	if (profile != nullptr)
		request.profile = profile;
	return run_probe(request);
}
