#ifndef TESTS_BINDINGS_SIM_MACHINE_H
#define TESTS_BINDINGS_SIM_MACHINE_H

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim.h"

/* Each test starts from the machine it loads and leaves the built-in one. */
struct SimMachine : ::testing::Test {
	void load(const std::string &profile)
	{
		char error[512] = "";
		ASSERT_EQ(sim_load_profile("test", profile.data(), profile.size(), error, sizeof error),
		          0)
			<< error;
	}
	void TearDown() override { sim_load_default_profile(); }
};

inline std::vector<std::string> trace_lines(const std::string &text)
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

/* A stream that notes the platform's state at the first byte written to
 * it: what was still held and the last platform call made. */
struct print_watch {
	bool written = false;
	long live_at_print = -1;
	std::string last_call_at_print;
	long faults_at_print = -1;
	std::string text;
	FILE *stream = nullptr;

	print_watch()
	{
		cookie_io_functions_t io = {nullptr, write, nullptr, nullptr};
		stream = fopencookie(this, "w", io);
		setvbuf(stream, nullptr, _IONBF, 0);
	}
	~print_watch()
	{
		if (stream != nullptr)
			fclose(stream);
	}
	static ssize_t write(void *cookie, const char *buf, size_t size)
	{
		print_watch *w = static_cast<print_watch *>(cookie);
		if (!w->written) {
			w->written = true;
			w->live_at_print = sim_live_count();
			w->faults_at_print = sim_fault_count();
			std::vector<std::string> lines = trace_lines(sim_trace_text());
			w->last_call_at_print = lines.empty() ? "" : lines.back();
		}
		w->text.append(buf, size);
		return static_cast<ssize_t>(size);
	}
};

#endif
