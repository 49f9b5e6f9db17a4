#include "probe_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static bool write_file(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (f == nullptr)
		return false;
	bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
	return fclose(f) == 0 && ok;
}

static std::string read_file(const std::string &path)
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

static std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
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
	char dir_template[] = "/tmp/thermal-e2e-XXXXXX";
	if (mkdtemp(dir_template) == nullptr) {
		run.setup_error = "mkdtemp failed";
		return run;
	}
	std::string dir = dir_template;
	std::string profile_path = dir + "/machine.profile";
	std::string trace_path = dir + "/trace";
	std::string out_path = dir + "/stdout";
	std::string err_path = dir + "/stderr";
	if (profile != nullptr && !write_file(profile_path, profile)) {
		run.setup_error = "cannot write the profile";
		return run;
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
	                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
	                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);

	std::string profile_env = "THERMAL_SIM_PROFILE=" + profile_path;
	std::string trace_env = "THERMAL_SIM_TRACE=" + trace_path;
	char *argv[] = {const_cast<char *>(program), nullptr};
	char *envp[] = {&trace_env[0], &profile_env[0], nullptr};
	if (profile == nullptr)
		envp[1] = nullptr;
	pid_t pid;
	int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		run.setup_error = std::string("cannot start ") + program + ": " + strerror(spawned);
	} else {
		int wait_status = 0;
		if (waitpid(pid, &wait_status, 0) != pid) {
			run.setup_error = "waitpid failed";
		} else if (WIFEXITED(wait_status)) {
			run.exited = true;
			run.status = WEXITSTATUS(wait_status);
		} else if (WIFSIGNALED(wait_status)) {
			run.status = 128 + WTERMSIG(wait_status);
		}
		run.out = read_file(out_path);
		run.err = read_file(err_path);
		run.trace = split_lines(read_file(trace_path));
	}

	unlink(profile_path.c_str());
	unlink(trace_path.c_str());
	unlink(out_path.c_str());
	unlink(err_path.c_str());
	rmdir(dir.c_str());
	return run;
}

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
	if (!run.setup_error.empty())
		return ::testing::AssertionFailure() << run.setup_error;
	if (!run.exited)
		return ::testing::AssertionFailure() << "ended by signal " << run.status - 128;
	if (run.status != 0)
		return ::testing::AssertionFailure() << "exit status " << run.status;
	if (!run.err.empty())
		return ::testing::AssertionFailure() << "standard error: " << run.err;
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
