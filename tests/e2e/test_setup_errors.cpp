/* Both probes as built, on a profile the simulator cannot read: a setup
 * error, not a probe's answer. The program prints no line, the simulator
 * says what is wrong on standard error, and the exit status is 2. */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "probe_run.h"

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
			EXPECT_EQ(0u, r.err.find("profile ")) << r.err;
			EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
			EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
		}
	}
}
