/* The simulator as a real program meets it: the environment is read before
 * main, a bad profile stops the program with status 2 before it prints,
 * and the trace file ends with the live count. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "probe_run.h"
#include "sim_machine.h"

namespace {

/* How a setup error of the profile starts: the program's name, then the
 * variable that named the profile. */
const std::string PROFILE_ERROR = "sim_probe: THERMAL_SIM_PROFILE: profile ";

/* The probe is run with only the settings given, a scratch directory of the
 * test's own holding the files it names. */
class Startup : public ::testing::Test {
      protected:
	// Fresh for each test, so a file exists in it only if that test or the program it ran wrote
	// one.
	std::string dir;
	void SetUp() override
	{
		// mkdtemp overwrites the six X's in place, so this must be a writable array and not a
		// pointer to a literal.
		char pattern[] = "/tmp/sim_startup_XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		dir = pattern;
	}
	void TearDown() override
	{
		std::string command = "rm -rf '" + dir + "'";
		EXPECT_EQ(0, system(command.c_str()));
	}
	std::string write(const std::string &name, const std::string &text)
	{
		std::string path = dir + "/" + name;
		EXPECT_TRUE(write_file(path, text)) << path;
		return path;
	}
	// With builtin_machine set and trace off, the request itself names neither a profile nor a
	// trace file. A test that wants one passes the variable in settings and so controls the exact
	// path, which the expected messages repeat.
	probe_run run(const std::vector<std::string> &settings, const char *argument = nullptr)
	{
		probe_request request;
		request.program = SIM_PROBE;
		request.builtin_machine = true;
		request.trace = false;
		request.settings = settings;
		if (argument)
			request.arguments.push_back(argument);
		probe_run r = run_probe(request);
		// Checked here so that a program that could not be run shows up as that, not just as a
		// wrong status in the caller.
		EXPECT_EQ("", r.setup_error);
		return r;
	}
};

TEST_F(Startup, BadProfileStopsBeforeTheProgramPrints)
{
	// The bad value is on the third line. The comment line before it counts too, hence ":3:" in
	// the message below.
	std::string profile = write(
		"bad.profile", "hid product=\"a\" temp=1\n# fine\nhid product=\"b\" temp=hot\n");
	std::string trace = dir + "/trace";
	probe_run r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace});
	EXPECT_EQ(2, r.status);
	EXPECT_EQ("", r.out);
	EXPECT_EQ(PROFILE_ERROR + profile +
	                  ":3: bad temperature \"hot\" (a decimal number, nan or none)\n",
	          r.err);

	// This value is well formed but falls between two steps of 1/65536: 48.123 * 65536 is
	// 3153788.928, and the nearest whole step, 3153789, divided by 65536 is 48.1230010986328125.
	profile = write("unreportable.profile", "hid product=\"GPU die\" temp=48.123\n");
	r = run({"THERMAL_SIM_PROFILE=" + profile});
	EXPECT_EQ(2, r.status);
	EXPECT_EQ("", r.out);
	EXPECT_EQ(PROFILE_ERROR + profile +
	                  ":1: temperature 48.123 is not one a Mac can report (nan, or a "
	                  "multiple of 1/65536 strictly between -32768 and 32768); the nearest "
	                  "is 48.1230010986328125\n",
	          r.err);
}

TEST_F(Startup, UnreadableProfileIsASetupError)
{
	probe_run r = run({"THERMAL_SIM_PROFILE=" + dir + "/missing.profile"});
	EXPECT_EQ(2, r.status);
	EXPECT_EQ("", r.out);
	// Only the start of the message is compared; whatever follows "cannot be read" is left open.
	EXPECT_EQ(0u, r.err.find(PROFILE_ERROR + dir + "/missing.profile: cannot be read"))
		<< r.err;
}

TEST_F(Startup, TraceEndsWithFallibleAndLiveCounts)
{
	// One line with repeat=2 stands for two services, which is where "services 2" and the "(2)" in
	// the trace come from.
	std::string profile = write("two.profile", "hid product=\"a\" temp=1 repeat=2\n");
	std::string trace = dir + "/trace";
	// Text already at the trace path must be replaced. If it were kept, the dlopen line could not
	// be found at position 0 below.
	write("trace", "old text that must go\n");
	probe_run r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace});
	EXPECT_EQ(0, r.status);
	EXPECT_EQ("services 2\n", r.out);
	EXPECT_EQ("", r.err);
	std::string text = read_file(trace);
	EXPECT_EQ(0u, text.find("dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" "
	                        "RTLD_LAZY|RTLD_LOCAL -> lib1\n"))
		<< text;
	EXPECT_NE(std::string::npos,
	          text.find("\nIOHIDEventSystemClientCopyServices #1 -> #2 (2)\n"));
	// The leading newline makes the match start at the beginning of a line, so these are exactly
	// the last three lines.
	std::string ending = "\ndlclose lib1 -> 0\nfallible 5\nlive 0\n";
	// Without this stop a shorter trace would wrap the unsigned subtraction below, and substr
	// would throw.
	ASSERT_GE(text.size(), ending.size());
	EXPECT_EQ(ending, text.substr(text.size() - ending.size())) << text;

	// The same trace path is used again, now holding the first run's trace. The 8 taken below is
	// the length of "\nlive 1\n".
	r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace}, "leak");
	text = read_file(trace);
	EXPECT_EQ("\nlive 1\n", text.substr(text.size() - 8)) << text;
}

/* With standard descriptors closed at start the trace still takes none of
 * them: the program's line goes nowhere rather than into the trace, which
 * ends with the live count. */
TEST_F(Startup, TraceTakesNoStandardDescriptor)
{
	std::string trace = dir + "/trace";
	// A newly opened file gets the lowest free descriptor. With only standard output closed that
	// is 1, where the program's own line would land in the trace; with all three closed it is 0.
	for (const char *closed : {">&-", "<&- >&- 2>&-"}) {
		SCOPED_TRACE(closed);
		// A shell is needed to close the descriptors, so this goes round run() and uses env -i to
		// get the same empty environment.
		std::string command =
			"env -i THERMAL_SIM_TRACE='" + trace + "' '" SIM_PROBE "' " + closed;
		EXPECT_EQ(0, system(command.c_str()));
		std::string text = read_file(trace);
		EXPECT_EQ(std::string::npos, text.find("services")) << text;
		std::string ending = "\nfallible 5\nlive 0\n";
		ASSERT_GE(text.size(), ending.size());
		EXPECT_EQ(ending, text.substr(text.size() - ending.size())) << text;
	}
}

TEST_F(Startup, WithoutAProfileTheDefaultMachineRuns)
{
	probe_run r = run({});
	EXPECT_EQ(0, r.status);
	EXPECT_EQ("", r.err);
	// The number of services is not fixed here, only that there is at least one, so the default
	// profile can change freely.
	EXPECT_EQ(0u, r.out.find("services ")) << r.out;
	EXPECT_NE("services 0\n", r.out);
}

TEST(DefaultProfile, BuiltInTextIsTheShippedFile)
{
	std::string shipped = read_file(DEFAULT_PROFILE);
	// read_file gives an empty string for a file it cannot read, so this separates a missing file
	// from a differing one.
	ASSERT_FALSE(shipped.empty());
	EXPECT_EQ(shipped, std::string(sim_default_profile_text()));
	char error[256];
	EXPECT_EQ(0,
	          sim_load_profile("default", shipped.data(), shipped.size(), error, sizeof error))
		<< error;
}

/* The .profile files under dir and its subdirectories. */
void find_profiles(const std::string &dir, std::vector<std::string> *paths)
{
	DIR *d = opendir(dir.c_str());
	ASSERT_NE(nullptr, d) << dir;
	while (dirent *entry = readdir(d)) {
		std::string name = entry->d_name;
		std::string path = dir + "/" + name;
		// Following "." or ".." would recurse without end. Both drop to the suffix test instead,
		// where they are too short to match.
		if (entry->d_type == DT_DIR && name != "." && name != "..")
			find_profiles(path, paths);
		else if (name.size() > 8 && name.substr(name.size() - 8) == ".profile")
			paths->push_back(path);
	}
	closedir(d);
}

TEST(ShippedProfiles, EveryExampleLoads)
{
	std::vector<std::string> paths;
	find_profiles(PROFILES_DIR, &paths);
	find_profiles(BENCH_PROFILES_DIR, &paths);
	for (const std::string &path : paths) {
		std::string text = read_file(path);
		char error[512];
		EXPECT_EQ(0, sim_load_profile(path.c_str(), text.data(), text.size(), error,
		                              sizeof error))
			<< error;
	}
	// The loop above would pass on an empty list, so a few known files must be among those found.
	// The leading slash makes the match cover a whole file name: "/default.profile" does not match
	// "old-default.profile".
	for (std::string shipped :
	     {"/default.profile", "/machines/m1.profile", "/services-512.profile"}) {
		bool found = false;
		for (const std::string &path : paths)
			found = found || (path.size() > shipped.size() &&
			                  path.substr(path.size() - shipped.size()) == shipped);
		EXPECT_TRUE(found) << shipped << " was not found";
	}
	// The loads above replaced the machine of this whole process, so the default one is put back
	// for tests that run later.
	sim_load_default_profile();
}

} /* namespace */
