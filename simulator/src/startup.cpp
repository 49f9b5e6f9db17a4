/* Start and end of a run: the profile and trace file named by the
 * environment are taken at load time; the live count is written at exit. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "../sim.h"
#include "export.h"
#include "profile.h"
#include "run.h"

extern "C" const char sim_default_profile_bytes[];
extern "C" const size_t sim_default_profile_size;

sim_profile sim_machine;

namespace {

/* The environment variables that name the profile and the trace file. */
constexpr char PROFILE_VARIABLE[] = "THERMAL_SIM_PROFILE";
constexpr char TRACE_VARIABLE[] = "THERMAL_SIM_TRACE";

int started;
const char *trace_path; /* the trace file's name, from the environment */

void write_error(const char *text)
{
	sim_write_all(2, text, strlen(text));
}

/* Stops the program before it prints: one line on standard error that names
 * the program and the variable that gave what is wrong, then status 2. */
[[noreturn]] void setup_error(const char *variable, const char *message)
{
	write_error(program_invocation_short_name);
	write_error(": ");
	if (variable != nullptr) {
		write_error(variable);
		write_error(": ");
	}
	write_error(message);
	write_error("\n");
	_exit(2);
}

/* The setup error of the profile PATH names. */
[[noreturn]] void profile_error(const char *path, const char *what)
{
	char message[600];
	snprintf(message, sizeof message, "profile %s: %s", path, what);
	setup_error(PROFILE_VARIABLE, message);
}

/* The setup error of a trace file that cannot be opened or written. */
[[noreturn]] void trace_error(int error)
{
	char message[512];
	snprintf(message, sizeof message, "trace %s: cannot be written: %s", trace_path,
	         strerror(error));
	setup_error(TRACE_VARIABLE, message);
}

void reset_run(void)
{
	sim_objects_reset();
	sim_io_reset();
	sim_libraries_reset();
	sim_calls_reset();
	sim_trace_reset();
}

/* Reads the whole file into a malloc'd buffer, or exits with a setup error. */
unsigned char *read_profile_file(const char *path, size_t *length)
{
	char reason[300];
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	unsigned char *text = nullptr;
	size_t used = 0, capacity = 0;
	if (fd < 0)
		goto unreadable;
	for (;;) {
		if (used == capacity) {
			capacity = capacity ? capacity * 2 : 4096;
			if (capacity > 2 * static_cast<size_t>(SIM_MAX_PROFILE_BYTES)) {
				snprintf(reason, sizeof reason, "larger than %u bytes",
				         SIM_MAX_PROFILE_BYTES);
				profile_error(path, reason);
			}
			unsigned char *bigger =
				static_cast<unsigned char *>(realloc(text, capacity));
			if (!bigger)
				goto unreadable;
			text = bigger;
		}
		ssize_t n = read(fd, text + used, capacity - used);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			goto unreadable;
		if (n == 0)
			break;
		used += static_cast<size_t>(n);
	}
	close(fd);
	*length = used;
	return text;
unreadable:
	snprintf(reason, sizeof reason, "cannot be read: %s", strerror(errno));
	profile_error(path, reason);
}

void finish_run(void)
{
	if (!started)
		return;
	char line[64];
	snprintf(line, sizeof line, "fallible %llu",
	         static_cast<unsigned long long>(sim_fallible_calls()));
	sim_trace_raw_line(line);
	snprintf(line, sizeof line, "live %ld", sim_live_count());
	sim_trace_raw_line(line);
	int error = sim_trace_file_error();
	if (error != 0)
		trace_error(error);
}

} /* namespace */

static int load_profile(const char *name, const char *text, size_t length, char *error,
                        size_t error_size);
static void load_default_profile(void);

/* Runs before the program's main: the program sees the profile's machine
 * from its first call, and a bad profile stops it before it prints. */
void sim_ensure_started(void)
{
	if (started)
		return;
	started = 1;
	trace_path = getenv(TRACE_VARIABLE);
	int error = trace_path && *trace_path ? sim_trace_open_file(trace_path) : 0;
	if (error != 0)
		trace_error(error);
	const char *profile_path = getenv(PROFILE_VARIABLE);
	if (!profile_path || !*profile_path) {
		load_default_profile();
		return;
	}
	size_t length = 0;
	unsigned char *text = read_profile_file(profile_path, &length);
	char message[512];
	int status = load_profile(profile_path, reinterpret_cast<const char *>(text), length,
	                          message, sizeof message);
	free(text);
	if (status != 0)
		setup_error(PROFILE_VARIABLE, message);
}

__attribute__((constructor)) static void start_simulator(void)
{
	sim_ensure_started();
}
__attribute__((destructor)) static void end_simulator(void)
{
	finish_run();
}

/* A program run keeps no trace text in memory: nothing in it would read it.
 * The in-process API is how tests and fuzzers read it, so loading a machine
 * through it keeps the text from then on. */
SIM_EXPORT int sim_load_profile(const char *name, const char *text, size_t length, char *error,
                                size_t error_size)
{
	sim_trace_keep_text();
	return load_profile(name, text, length, error, error_size);
}

SIM_EXPORT void sim_load_default_profile(void)
{
	sim_trace_keep_text();
	load_default_profile();
}

static int load_profile(const char *name, const char *text, size_t length, char *error,
                        size_t error_size)
{
	started = 1;
	reset_run();
	sim_profile_free(&sim_machine);
	char scratch[1];
	if (!error || !error_size) {
		error = scratch;
		error_size = sizeof scratch;
	}
	if (!text && length)
		length = 0;
	int status =
		sim_profile_parse(name, reinterpret_cast<const unsigned char *>(text ? text : ""),
	                          length, &sim_machine, error, error_size);
	if (status != 0) {
		/* A rejected profile leaves an empty machine: no services, no SMC. */
		sim_profile_free(&sim_machine);
		sim_machine.smc_service = SIM_SMC_ABSENT;
		return 2;
	}
	return 0;
}

static void load_default_profile(void)
{
	char error[512];
	if (load_profile("(built-in default)", sim_default_profile_bytes, sim_default_profile_size,
	                 error, sizeof error) != 0)
		setup_error(nullptr, error);
}

SIM_EXPORT const char *sim_default_profile_text(void)
{
	return sim_default_profile_bytes;
}

SIM_EXPORT long sim_live_count(void)
{
	return sim_objects_live() + sim_io_live() + sim_libraries_live();
}

SIM_EXPORT unsigned long long sim_fallible_count(void)
{
	return sim_fallible_calls();
}
