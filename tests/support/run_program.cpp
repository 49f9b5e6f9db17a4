#include "run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

bool write_file(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (f == nullptr)
		return false;
	bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
	return fclose(f) == 0 && ok;
}

std::string read_file(const std::string &path)
{
	std::string text;
	FILE *f = fopen(path.c_str(), "rb");
	if (f == nullptr)
		return text;
	char buf[65536];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, f)) > 0)
		text.append(buf, n);
	fclose(f);
	return text;
}

program_result run_program(const std::string &program, const std::vector<std::string> &environment,
                           const std::string &dir)
{
	static unsigned runs;
	std::string stem = dir + "/run" + std::to_string(getpid()) + "-" + std::to_string(++runs);
	std::string out_path = stem + ".out";
	std::string err_path = stem + ".err";
	program_result result;

	std::vector<std::string> env = environment;
	std::vector<char *> envp;
	envp.reserve(env.size() + 1);
	for (std::string &entry : env)
		envp.push_back(&entry[0]);
	envp.push_back(nullptr);
	std::string program_copy = program;
	char *argv[] = {&program_copy[0], nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
	                                 0600);
	posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
	                                 0600);
	pid_t pid;
	int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		result.setup_error = "cannot start " + program + ": " + strerror(spawned);
		return result;
	}

	int wait_status = 0;
	while (waitpid(pid, &wait_status, 0) < 0) {
		if (errno != EINTR) {
			result.setup_error = "cannot wait for " + program + ": " + strerror(errno);
			break;
		}
	}
	if (result.setup_error.empty()) {
		if (WIFEXITED(wait_status)) {
			result.exited = true;
			result.status = WEXITSTATUS(wait_status);
		} else if (WIFSIGNALED(wait_status)) {
			result.status = 128 + WTERMSIG(wait_status);
		}
	}
	result.out = read_file(out_path);
	result.err = read_file(err_path);
	unlink(out_path.c_str());
	unlink(err_path.c_str());
	return result;
}
