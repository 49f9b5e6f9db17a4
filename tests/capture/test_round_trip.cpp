/* A capture reproduces its machine for both probes: the same line and the
 * same platform calls on the capture as on the machine, on every profile the
 * project ships and on generated machines; and capturing a capture changes
 * nothing. */
#include <ctype.h>
#include <dirent.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "machine_generator.h"
#include "round_trip.h"

namespace {

/* Every .profile in the simulator's profiles folder and in its machines
 * folder, by path. */
std::vector<std::string> shipped_profiles()
{
	std::vector<std::string> paths;
	for (std::string dir : {PROFILES_DIR, PROFILES_DIR "/machines"}) {
		DIR *d = opendir(dir.c_str());
		if (d == nullptr)
			continue;
		while (dirent *entry = readdir(d)) {
			std::string name = entry->d_name;
			if (name.size() > 8 && name.compare(name.size() - 8, 8, ".profile") == 0)
				paths.push_back(dir + "/" + name);
		}
		closedir(d);
	}
	std::sort(paths.begin(), paths.end());
	return paths;
}

std::string test_name(const ::testing::TestParamInfo<std::string> &info)
{
	std::string name = info.param.substr(strlen(PROFILES_DIR) + 1);
	name.resize(name.size() - 8);
	for (char &c : name)
		if (!isalnum(static_cast<unsigned char>(c)))
			c = '_';
	return name;
}

class ShippedProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedProfile, RoundTrip)
{
	std::string profile = read_file(GetParam());
	ASSERT_FALSE(profile.empty()) << GetParam();
	std::string capture;
	EXPECT_TRUE(round_trip(&profile, &capture));
}

INSTANTIATE_TEST_SUITE_P(Capture, ShippedProfile, ::testing::ValuesIn(shipped_profiles()),
                         test_name);

TEST(CaptureRoundTrip, BuiltInMachine)
{
	std::string capture;
	EXPECT_TRUE(round_trip(nullptr, &capture));
}

/* The listing above found the profiles, not an empty folder. */
TEST(CaptureRoundTrip, ShippedProfilesAreAllListed)
{
	std::vector<std::string> paths = shipped_profiles();
	for (const char *name : {"/default.profile", "/hostile.profile", "/many-sensors.profile",
	                         "/no-smc.profile", "/smc-refused.profile"})
		EXPECT_NE(std::find(paths.begin(), paths.end(), PROFILES_DIR + std::string(name)),
		          paths.end())
			<< name;
}

TEST(CaptureRoundTrip, GeneratedMachines)
{
	const uint64_t first_seed = 20261215;
	int failures = 0;
	/* Captures that show each case the generator is there to reach. */
	const char *const reached[] = {"past the 512 services", "\nfault ", "\nmac ",
	                               "could not be read", "\n# The listing stopped "};
	int reaching[5] = {};
	for (int i = 0; i < GENERATED_MACHINES && failures < 3; i++) {
		uint64_t seed = first_seed + static_cast<uint64_t>(i);
		std::string profile = generate_machine(seed);
		std::string capture;
		::testing::AssertionResult result = round_trip(&profile, &capture);
		if (!result) {
			failures++;
			ADD_FAILURE() << "machine " << i << " (seed " << seed
				      << "): " << result.message() << "\n--- machine ---\n"
				      << profile.substr(0, 4000) << "--- capture ---\n"
				      << capture.substr(0, 8000);
		}
		for (int k = 0; k < 5; k++)
			reaching[k] += capture.find(reached[k]) != std::string::npos;
	}
	for (int k = 0; k < 5; k++)
		EXPECT_GT(reaching[k], 0) << "no capture holds \"" << reached[k] << "\"";
}

/* A name longer than the capture reads is cut at a whole character, and
 * says so; hidthermal reads an empty name either way, so the probes still
 * see the same machine. */
TEST(CaptureRoundTrip, NameLongerThanTheCaptureReadsIsCut)
{
	/* "\xc3\xa9" is one character: a cut at 1024 bytes would split it. */
	std::string profile =
		"hid product=" +
		quoted("GPU die " + std::string(1015, 'y') + "\xc3\xa9" + std::string(975, 'y')) +
		" temp=51.5\n";
	std::string capture, again, third;
	ASSERT_TRUE(round_trip(&profile, &capture, false));
	EXPECT_NE(capture.find("  # a name of 2000 bytes, more than the 255 hidthermal reads: it "
	                       "reads an empty name, never classified, not counted\n# The name "
	                       "above is 2000 bytes: the line holds its first 1023, the whole "
	                       "characters that fit in the 1024 bytes the capture reads.\n"),
	          std::string::npos)
		<< capture;
	ASSERT_TRUE(round_trip(&capture, &again, false));
	EXPECT_EQ(again.find("# The name above"), std::string::npos) << again;
	EXPECT_NE(again.find("  # a name of 1023 bytes, more than the 255"), std::string::npos)
		<< again;
	ASSERT_TRUE(round_trip(&again, &third));
}

} /* namespace */
