/* A stream that notes the simulated platform's state at the first byte
 * written to it: what was still held and the last platform call made. */
#ifndef TESTS_BINDINGS_PRINT_WATCH_H
#define TESTS_BINDINGS_PRINT_WATCH_H

#include <stdio.h>

#include <string>

#include "in_process.h"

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
			w->last_call_at_print = last_trace_line();
		}
		w->text.append(buf, size);
		return static_cast<ssize_t>(size);
	}
};

#endif
