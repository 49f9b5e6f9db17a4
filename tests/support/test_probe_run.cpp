/* The probe runner, with stand-in programs from the system: what a child is
 * given (arguments, environment, profile, trace file) and what comes back. */
#include "probe_run.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trace.h"

using lines = std::vector<std::string>;

// Runs a script as the child, with the built-in machine and no trace, so that a test sets only
// what it is about. Arguments added after the script become $0, $1 and so on, as sh -c defines.
static probe_request shell(const char *script)
{
	probe_request request;
	request.program = "/bin/sh";
	request.arguments = {"-c", script};
	request.builtin_machine = true;
	request.trace = false;
	return request;
}

TEST(ProbeRun, PassesArgumentsAndReturnsOutputErrorAndStatus)
{
	probe_request request = shell("printf '%s|' \"$0\" \"$@\"; printf 'to err\\n' >&2; exit 3");
	// Chosen to show any splitting, dropping or expansion on the way: a space, an empty argument
	// and a wildcard. The shell's printf repeats its format for each argument, so each one ends in
	// a bar and the empty one shows as two bars together.
	request.arguments.insert(request.arguments.end(), {"zero", "a b", "", "*"});
	probe_run run = run_probe(request);
	EXPECT_EQ(run.setup_error, "");
	EXPECT_TRUE(run.exited);
	EXPECT_EQ(run.status, 3);
	EXPECT_EQ(run.out, "zero|a b||*|");
	EXPECT_EQ(run.err, "to err\n");
	EXPECT_TRUE(run.trace.empty());
}

TEST(ProbeRun, StandardInputIsEmpty)
{
	// The tr strips the padding that some versions of wc put before the number.
	probe_run run = run_probe(shell("wc -c | tr -d ' '"));
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(split_lines(run.out), lines{"0"});
}

TEST(ProbeRun, TellsASignalAndAProgramThatCannotStart)
{
	probe_run killed = run_probe(shell("kill -TERM $$"));
	EXPECT_FALSE(killed.exited);
	// SIGTERM is 15, so the status is 143.
	EXPECT_EQ(killed.status, 128 + 15);
	EXPECT_EQ(killed.setup_error, "");

	probe_request missing;
	missing.program = "/nonexistent/program";
	missing.builtin_machine = true;
	probe_run run = run_probe(missing);
	EXPECT_FALSE(run.exited);
	// exited is false for a killed program too; it is setup_error that tells the two apart.
	EXPECT_NE(run.setup_error.find("cannot start /nonexistent/program"), std::string::npos)
		<< run.setup_error;
}

/* Sets a variable for the length of one test. */
struct scoped_variable {
	// An own copy of the name, because the destructor needs it again.
	std::string name;
	scoped_variable(const char *name_, const char *value) : name(name_)
	{
		setenv(name_, value, 1);
	}
	~scoped_variable()
	{
		unsetenv(name.c_str());
	}
};

TEST(ProbeRun, EnvironmentIsExactlyWhatThePolicyGives)
{
	// One variable that inheriting must keep, then three that it must filter out even though the
	// parent has them set.
	scoped_variable ordinary("TOOLKIT_TEST_ORDINARY", "kept");
	scoped_variable profile("THERMAL_SIM_PROFILE", "/not/this/machine");
	scoped_variable trace("THERMAL_SIM_TRACE", "/not/this/trace");
	scoped_variable bind("LD_BIND_NOW", "1");

	probe_request request;
	// Run directly and not through shell(), since a shell may add variables of its own, such as
	// PWD, to what env prints.
	request.program = "/usr/bin/env";
	request.builtin_machine = true;
	request.trace = false;
	request.settings = {"GIVEN=1", "ALSO_GIVEN=two words"};

	probe_run clean = run_probe(request);
	EXPECT_EQ(clean.status, 0) << clean.err;
	// With the request's environment left at its default, nothing of the parent's gets through,
	// and the settings keep their order.
	EXPECT_EQ(split_lines(clean.out), (lines{"GIVEN=1", "ALSO_GIVEN=two words"}));

	request.environment = INHERITED_ENVIRONMENT;
	probe_run inherited = run_probe(request);
	EXPECT_EQ(inherited.status, 0) << inherited.err;
	lines got = split_lines(inherited.out);
	// Guards the end() - 2 below and asks for at least one inherited entry besides the two
	// settings.
	ASSERT_GE(got.size(), 3u);
	EXPECT_EQ(lines(got.end() - 2, got.end()), (lines{"GIVEN=1", "ALSO_GIVEN=two words"}));
	bool ordinary_kept = false;
	for (const std::string &entry : got) {
		ordinary_kept |= entry == "TOOLKIT_TEST_ORDINARY=kept";
		// Both prefixes are 12 characters long. Comparing only the beginning catches the variable
		// whatever its value.
		EXPECT_NE(entry.compare(0, 12, "THERMAL_SIM_"), 0) << entry;
		EXPECT_NE(entry.compare(0, 12, "LD_BIND_NOW="), 0) << entry;
	}
	EXPECT_TRUE(ordinary_kept);
}

/* The child finds the profile text in the file THERMAL_SIM_PROFILE names,
 * and what it writes to THERMAL_SIM_TRACE comes back as the trace; the
 * files' directory is gone afterwards. */
TEST(ProbeRun, HandsOverTheProfileAndReadsBackTheTrace)
{
	// The directory name goes to standard error to keep standard output equal to the profile. The
	// trace is written without a final newline so that the mark for a cut line can be checked too.
	const char *script =
		"cat \"$THERMAL_SIM_PROFILE\"; dirname \"$THERMAL_SIM_TRACE\" >&2; "
		"printf 'dlopen x -> lib1\\nfallible 1\\nlive 0' > \"$THERMAL_SIM_TRACE\"";
	probe_request request = shell(script);
	request.builtin_machine = false;
	request.profile = "hid product=\"GPU die\" temp=50\n# no newline at the end";
	request.trace = true;
	probe_run run = run_probe(request);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(run.out, request.profile);
	EXPECT_EQ(run.trace, (lines{"dlopen x -> lib1", "fallible 1", "live 0 <no newline>"}));

	lines dir = split_lines(run.err);
	ASSERT_EQ(dir.size(), 1u);
	struct stat st;
	// Only a failing stat shows that the directory is gone.
	EXPECT_NE(stat(dir[0].c_str(), &st), 0) << dir[0] << " was left behind";
}

TEST(ProbeRun, BuiltinMachineNamesNoProfile)
{
	// A null profile selects the built-in machine, so only the trace variable is set; the empty
	// string below is a profile with no lines, and gets a file and a variable like any other.
	probe_run run = run_probe("/usr/bin/env", nullptr);
	EXPECT_EQ(run.status, 0);
	lines got = split_lines(run.out);
	ASSERT_EQ(got.size(), 1u) << run.out;
	EXPECT_EQ(got[0].compare(0, 18, "THERMAL_SIM_TRACE="), 0) << got[0];

	run = run_probe("/usr/bin/env", "");
	got = split_lines(run.out);
	ASSERT_EQ(got.size(), 2u) << run.out;
	EXPECT_EQ(got[0].compare(0, 18, "THERMAL_SIM_TRACE="), 0) << got[0];
	EXPECT_EQ(got[1].compare(0, 20, "THERMAL_SIM_PROFILE="), 0) << got[1];
}
