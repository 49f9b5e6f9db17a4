/* The tests' profile lines, split by the simulator's reader: fields and
 * escapes as a profile writes them, and a line cut short inside a quoted
 * value read as unreadable, with the simulator's reason and the line, in a
 * bounded time, so that a capture that drops a quote fails the round trip
 * instead of hanging it. */
#include "profile_lines.h"

#include <gtest/gtest.h>

TEST(ProfileLines, ReadsFieldsWithQuotedValuesUnescaped)
{
	std::vector<profile_line> lines =
		read_profile("# a comment\n"
	                     "hid product=\"GPU \\\"1\\\" \\\\ \\x41\" temp=48.25 # GPU core\n"
	                     "smc key=\"flt \" type=sp78 bytes=2d80\n");
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].directive, "");
	EXPECT_EQ(lines[1].directive, "hid");
	EXPECT_EQ(lines[1]["product"], "\"GPU \"1\" \\ A\"");
	EXPECT_EQ(lines[1]["temp"], "48.25");
	EXPECT_TRUE(lines[1].error.empty());
	EXPECT_EQ(listed_keys(lines), std::vector<std::string>{"flt "});
}

TEST(ProfileLines, AValueCutShortMakesTheLineUnreadable)
{
	const struct {
		const char *text;
		const char *error;
	} cut[] = {
		{"hid product=\"GPU die temp=50", "unterminated quoted value"},
		{"hid product=\"GPU die\\", "unterminated quoted value"},
		{"hid product=\"GPU die\\\"", "unterminated quoted value"},
		{"hid product=\"GPU die\\x4", "\\x needs two hex digits"},
		{"hid product=\"GPU die\\x", "\\x needs two hex digits"},
		{"hid product=\"", "unterminated quoted value"},
	};
	for (const auto &c : cut) {
		SCOPED_TRACE(c.text);
		std::vector<profile_line> lines =
			read_profile(std::string("hid product=\"a\" temp=1\n") + c.text + "\n");
		ASSERT_EQ(lines.size(), 2u);
		EXPECT_TRUE(lines[0].error.empty());
		const std::string error = std::string("profile text:2: ") + c.error;
		EXPECT_EQ(lines[1].error, error);
		std::vector<std::string> sensors = listed_sensors(lines);
		ASSERT_EQ(sensors.size(), 2u);
		EXPECT_EQ(sensors[1], "unreadable: " + error);
		EXPECT_EQ(listed_keys(lines), std::vector<std::string>{"unreadable: " + error});
	}
}
