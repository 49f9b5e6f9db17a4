/* Both probes as built, on a profile the simulator cannot read: a setup
 * error, not a probe's answer. The program prints no line, the simulator
 * says what is wrong on standard error, after the program's name and the
 * variable that named the file, and the exit status is 2. */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "probe_run.h"

/* How a setup error starts: "hidthermal: THERMAL_SIM_PROFILE: ". */
static std::string error_start(const char *program, const char *variable)
{
	std::string name = program;
	return name.substr(name.rfind('/') + 1) + ": " + variable + ": ";
}

struct setup_error_case {
	const char *what;
	const char *profile_text; /* null: the profile named does not exist */
	const char *message;      /* what standard error holds, after "profile PATH" */
};

TEST(SetupErrors, AProfileTheSimulatorCannotReadGivesStatusTwoAndNoLine)
{
	const setup_error_case cases[] = {
		{"missing", nullptr, ": cannot be read: No such file or directory\n"},
		{"malformed", "hid product=\"a\" temp=hot\n", ":1: bad temperature \"hot\""},
		{"unknown directive", "hid product=\"a\" temp=40\nfan speed=1\n",
	         ":2: unknown directive \"fan\"\n"},
	};
	for (const char *program : {HIDTHERMAL_PATH, KEYTHERMAL_PATH}) {
		for (const setup_error_case &c : cases) {
			SCOPED_TRACE(std::string(program) + ", " + c.what);
			probe_request request;
			request.program = program;
			request.trace = false;
			if (c.profile_text != nullptr) {
				request.profile = c.profile_text;
			} else {
				request.builtin_machine = true;
				request.settings.push_back(
					"THERMAL_SIM_PROFILE=/nonexistent/machine.profile");
			}
			probe_run r = run_probe(request);
			ASSERT_EQ("", r.setup_error);
			EXPECT_TRUE(r.exited);
			EXPECT_EQ(2, r.status);
			EXPECT_EQ("", r.out);
			EXPECT_EQ(0u, r.err.find(error_start(program, "THERMAL_SIM_PROFILE") +
			                         "profile "))
				<< r.err;
			EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
			EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
		}
	}
}

/* A profile over the size limit is refused in the same words whether it is
 * a file read whole or a device read in part: of the whole file, no line. */
TEST(SetupErrors, AProfileOverTheSizeLimitIsRefusedInOneForm)
{
	const std::string over(16 * 1024 * 1024 + 1, '#');
	for (const char *program : {HIDTHERMAL_PATH, KEYTHERMAL_PATH}) {
		for (bool device : {false, true}) {
			SCOPED_TRACE(std::string(program) + (device ? ", /dev/zero" : ", a file"));
			probe_request request;
			request.program = program;
			request.trace = false;
			if (device) {
				request.builtin_machine = true;
				request.settings.push_back("THERMAL_SIM_PROFILE=/dev/zero");
			} else {
				request.profile = over;
			}
			probe_run r = run_probe(request);
			ASSERT_EQ("", r.setup_error);
			EXPECT_EQ(2, r.status);
			EXPECT_EQ("", r.out);
			/* "... profile PATH: larger than ...", PATH without a line number. */
			const std::string head =
				error_start(program, "THERMAL_SIM_PROFILE") + "profile ";
			const std::string tail = ": larger than 16777216 bytes\n";
			ASSERT_GT(r.err.size(), head.size() + tail.size()) << r.err;
			EXPECT_EQ(0u, r.err.find(head)) << r.err;
			EXPECT_EQ(tail, r.err.substr(r.err.size() - tail.size())) << r.err;
			std::string path =
				r.err.substr(head.size(), r.err.size() - tail.size() - head.size());
			if (device)
				EXPECT_EQ("/dev/zero", path);
			else
				EXPECT_EQ(std::string::npos, path.find(':')) << r.err;
			EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
		}
	}
}

/* A trace file that cannot be opened, or that fills up, is a setup error
 * too: one line that names the program and the variable, and status 2. */
TEST(SetupErrors, ATraceThatCannotBeWrittenGivesStatusTwo)
{
	const struct {
		const char *path;
		const char *message;
	} cases[] = {
		{"/nonexistent/dir/run.trace",
	         "trace /nonexistent/dir/run.trace: cannot be written: No such file or directory\n"},
		{"/dev/full", "trace /dev/full: cannot be written: No space left on device\n"},
	};
	for (const char *program : {HIDTHERMAL_PATH, KEYTHERMAL_PATH}) {
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(program) + ", " + c.path);
			probe_request request;
			request.program = program;
			request.builtin_machine = true;
			request.trace = false;
			request.settings.push_back(std::string("THERMAL_SIM_TRACE=") + c.path);
			probe_run r = run_probe(request);
			ASSERT_EQ("", r.setup_error);
			EXPECT_EQ(2, r.status);
			EXPECT_EQ(error_start(program, "THERMAL_SIM_TRACE") + c.message, r.err);
		}
	}
}
