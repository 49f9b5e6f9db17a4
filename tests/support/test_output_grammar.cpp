/*
 * Feeds hand-written output lines to parse_hid_output and parse_smc_output and checks the verdict:
 * nullptr for a valid line, otherwise a text that says why it was refused. Two builders paste raw
 * tokens into the fixed key order, so a table row can spell a malformed number exactly. The tables
 * go through check_cases, which takes either parser by way of a small wrapper with a common
 * signature. The remaining tests call the parsers directly, to check the values they store and
 * that they stop at the given size.
 */
#include "output_grammar.h"

#include <math.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

/* Each invalid line below differs from a valid one in one rule only, and
 * names the part of the reason the reader must give for it. */
struct grammar_case {
	// A label for the failure message; the parser never sees it.
	const char *what;
	// Held as a std::string, not a C string, so that a row can contain a NUL byte and still carry
	// its full length.
	std::string text;
	// A fragment, not the whole message: it is looked for anywhere in the parser's answer, so
	// rewording a message there can break rows here.
	const char *reason; /* nullptr: valid */
};

// The temperatures and counts are pasted in unquoted and only the status gets quotes. That lets a
// row pass "null", "+52.50" or even "\"52.50\"" and have it appear in the line just so. Rows with
// a missing, misspelt or reordered key can't be built this way and are written out in full.
static std::string hid(const char *core, const char *hotspot, const char *soc, const char *gpu_n,
                       const char *soc_n, const char *status)
{
	return std::string("{\"gpu_core_c\":") + core + ",\"gpu_hotspot_c\":" + hotspot +
	       ",\"soc_c\":" + soc + ",\"gpu_sensors\":" + gpu_n + ",\"soc_sensors\":" + soc_n +
	       ",\"status\":\"" + status + "\"}\n";
}

// The status comes first here, as in the line itself, while hid() takes it last. smc("ok",
// "45.50", "2") gives {"status":"ok","gpu_smc_c":45.50,"gpu_sensor_count":2} and a newline.
static std::string smc(const char *status, const char *temp, const char *count)
{
	return std::string("{\"status\":\"") + status + "\",\"gpu_smc_c\":" + temp +
	       ",\"gpu_sensor_count\":" + count + "}\n";
}

// Uses only non-fatal checks, so one wrong row does not hide the ones after it. The label and the
// text are part of each message because a failure is reported at a line in this loop, not at the
// row.
static void check_cases(const grammar_case *cases, size_t n,
                        const char *(*parse)(const char *, size_t))
{
	for (size_t i = 0; i < n; i++) {
		const grammar_case &c = cases[i];
		// The size is passed along with the data, so bytes after an embedded NUL are still within
		// what the parser is given.
		const char *err = parse(c.text.data(), c.text.size());
		if (c.reason == nullptr) {
			EXPECT_EQ(err, nullptr) << c.what << ": " << c.text;
		} else if (err == nullptr) {
			// A wrongly accepted line has to be caught before the branch below, since strstr must
			// not be handed a null pointer.
			ADD_FAILURE() << c.what << " was accepted: " << c.text;
		} else {
			// Being refused is not enough: a line turned down for another reason than the row's
			// own would mean that the rule under test was not the one that fired.
			EXPECT_NE(strstr(err, c.reason), nullptr)
				<< c.what << ": got \"" << err << "\" for " << c.text;
		}
	}
}

// Drops the report's type from the signature so that check_cases can take this parser and the
// other one through the same function pointer. The report is thrown away, because the tables judge
// only the verdict.
static const char *parse_hid(const char *text, size_t size)
{
	hid_report r;
	return parse_hid_output(text, size, &r);
}

static const char *parse_smc(const char *text, size_t size)
{
	smc_report r;
	return parse_smc_output(text, size, &r);
}

TEST(OutputGrammar, HidLines)
{
	// Rows that damage the line's end cut this one: dropping one byte removes the newline,
	// dropping two removes the closing brace as well.
	const std::string ok = hid("52.50", "60.00", "null", "3", "0", "ok");
	// Valid rows come first, then broken spelling, then values that contradict each other. Limits
	// are tried from both sides: 115.00 passes and 115.01 fails; 256 and 256 sensors pass, while
	// 257 and 256 fail although neither count is over 512 alone. The NUL row gives its length, 15,
	// because a string built from a plain literal would end at the NUL; substr(14) then resumes at
	// 52.50. For "5.25e1" and the count "3.0" the expected reason names the next key, which is
	// where reading fails once the number's valid beginning is used up.
	const grammar_case cases[] = {
		{"the example", ok, nullptr},
		{"only SoC", hid("null", "null", "42.25", "0", "2", "ok"), nullptr},
		{"all three classes", hid("48.00", "71.25", "40.10", "2", "1", "ok"), nullptr},
		{"only a hotspot", hid("null", "60.00", "null", "1", "0", "ok"), nullptr},
		{"the bounds", hid("0.00", "115.00", "0.00", "5", "1", "ok"), nullptr},
		{"a -0.0 reading", hid("-0.00", "null", "-0.00", "1", "1", "ok"), nullptr},
		{"all 512 in one class", hid("100.00", "null", "null", "512", "0", "ok"), nullptr},
		{"512 shared", hid("100.00", "null", "1.00", "256", "256", "ok"), nullptr},
		{"nothing readable",
	         hid("null", "null", "null", "0", "0", "no_readable_gpu_or_soc_sensor"), nullptr},
		{"load failed", hid("null", "null", "null", "0", "0", "iokit_unavailable"),
	         nullptr},
		{"symbols", hid("null", "null", "null", "0", "0", "iohid_symbols_unavailable"),
	         nullptr},
		{"client", hid("null", "null", "null", "0", "0", "iohid_client_unavailable"),
	         nullptr},
		{"matching", hid("null", "null", "null", "0", "0", "matching_failed"), nullptr},
		{"services", hid("null", "null", "null", "0", "0", "sensors_unavailable"), nullptr},

		{"no output", "", "no output"},
		{"no newline", ok.substr(0, ok.size() - 1), "newline-terminated"},
		{"two lines", ok + ok, "after the first line"},
		{"a blank line after", ok + "\n", "after the first line"},
		{"CRLF", ok.substr(0, ok.size() - 1) + "\r\n", "after the closing brace"},
		{"a NUL in the line", std::string("{\"gpu_core_c\":\0", 15) + ok.substr(14),
	         "neither null nor a number"},
		{"keys out of order",
	         "{\"gpu_hotspot_c\":60.00,\"gpu_core_c\":52.50,\"soc_c\":null,\"gpu_sensors\":3,"
	         "\"soc_sensors\":0,\"status\":\"ok\"}\n",
	         "does not start with"},
		{"a space after a colon", hid(" 52.50", "60.00", "null", "3", "0", "ok"),
	         "neither null nor a number"},
		{"a misspelt key",
	         "{\"gpu_core_c\":52.50,\"gpu_hotspot\":60.00,\"soc_c\":null,\"gpu_sensors\":3,"
	         "\"soc_sensors\":0,\"status\":\"ok\"}\n",
	         "gpu_hotspot_c"},
		{"a field missing",
	         "{\"gpu_core_c\":52.50,\"gpu_hotspot_c\":60.00,\"soc_c\":null,\"gpu_sensors\":3,"
	         "\"status\":\"ok\"}\n",
	         "soc_sensors"},
		{"an extra field",
	         "{\"gpu_core_c\":52.50,\"gpu_hotspot_c\":60.00,\"soc_c\":null,\"gpu_sensors\":3,"
	         "\"soc_sensors\":0,\"status\":\"ok\",\"x\":1}\n",
	         "expected \"}"},
		{"no closing brace", ok.substr(0, ok.size() - 2) + "\n", "expected \"}"},
		{"one decimal", hid("52.5", "60.00", "null", "3", "0", "ok"), "two decimals"},
		{"three decimals", hid("52.500", "60.00", "null", "3", "0", "ok"),
	         "more than two decimals"},
		{"no decimals", hid("52", "60.00", "null", "3", "0", "ok"), "decimal point"},
		{"exponent form", hid("5.25e1", "60.00", "null", "3", "0", "ok"), "gpu_hotspot_c"},
		{"a leading zero", hid("052.50", "60.00", "null", "3", "0", "ok"), "leading zero"},
		{"a plus sign", hid("+52.50", "60.00", "null", "3", "0", "ok"), "neither null"},
		{"a quoted number", hid("\"52.50\"", "60.00", "null", "3", "0", "ok"),
	         "neither null"},
		{"nan", hid("nan", "60.00", "null", "3", "0", "ok"), "neither null"},
		{"inf", hid("52.50", "inf", "null", "3", "0", "ok"), "neither null"},
		{"Null", hid("Null", "60.00", "null", "3", "0", "ok"), "neither null"},
		{"above 115", hid("52.50", "115.01", "null", "3", "0", "ok"), "above 115.00"},
		{"far above 115", hid("52.50", "999999.00", "null", "3", "0", "ok"),
	         "above 115.00"},
		{"huge", hid("52.50", "1000000000.00", "null", "3", "0", "ok"), "out of range"},
		{"below 0", hid("-0.01", "60.00", "null", "3", "0", "ok"), "below 0.00"},
		{"below 0 for SoC", hid("null", "null", "-1.00", "0", "1", "ok"), "below 0.00"},
		{"a negative count", hid("52.50", "60.00", "null", "-3", "0", "ok"),
	         "non-negative"},
		{"a count with a leading zero", hid("52.50", "60.00", "null", "03", "0", "ok"),
	         "leading zero"},
		{"a fractional count", hid("52.50", "60.00", "null", "3.0", "0", "ok"),
	         "soc_sensors"},
		{"a null count", hid("52.50", "60.00", "null", "null", "0", "ok"), "non-negative"},
		{"513 GPU sensors", hid("52.50", "60.00", "null", "513", "0", "ok"),
	         "more sensors"},
		{"513 SoC sensors", hid("null", "null", "1.00", "0", "513", "ok"), "more sensors"},
		{"513 together", hid("52.50", "null", "1.00", "257", "256", "ok"), "more sensors"},
		{"a giant count", hid("52.50", "60.00", "null", "99999999999999999999", "0", "ok"),
	         "out of range"},
		{"an unknown status", hid("52.50", "60.00", "null", "3", "0", "OK"), "tokens"},
		{"the other program's status",
	         hid("52.50", "60.00", "null", "3", "0", "gpu_smc_not_exposed"), "tokens"},
		{"a token prefix", hid("52.50", "60.00", "null", "3", "0", "o"), "tokens"},
		{"an empty status", hid("52.50", "60.00", "null", "3", "0", ""), "tokens"},
		{"an unclosed status",
	         "{\"gpu_core_c\":52.50,\"gpu_hotspot_c\":60.00,\"soc_c\":null,\"gpu_sensors\":3,"
	         "\"soc_sensors\":0,\"status\":\"ok}\n",
	         "not closed"},
		{"SoC value without a count", hid("null", "null", "42.25", "1", "0", "ok"),
	         "soc_c is null exactly"},
		{"SoC count without a value", hid("52.50", "null", "null", "1", "1", "ok"),
	         "soc_c is null exactly"},
		{"GPU value without a count", hid("52.50", "null", "42.25", "0", "1", "ok"),
	         "gpu_sensors is 0"},
		{"GPU count without a value", hid("null", "null", "42.25", "2", "1", "ok"),
	         "both GPU temperatures are null"},
		{"two GPU values, one count", hid("52.50", "60.00", "null", "1", "0", "ok"),
	         "fewer GPU sensors"},
		{"ok with nothing counted", hid("null", "null", "null", "0", "0", "ok"),
	         "nothing counted"},
		{"readings without ok",
	         hid("52.50", "null", "null", "1", "0", "no_readable_gpu_or_soc_sensor"), "not ok"},
		{"readings after a failed open",
	         hid("null", "null", "1.00", "0", "1", "sensors_unavailable"), "not ok"},
	};
	// The row count has to be worked out here, where cases is still an array; inside check_cases
	// it is only a pointer and sizeof would give the pointer's size.
	check_cases(cases, sizeof cases / sizeof cases[0], parse_hid);
}

TEST(OutputGrammar, SmcLines)
{
	const std::string ok = smc("ok", "45.50", "2");
	// With status ok the temperature must lie in 10.00 to 115.00 and the count in 1 to 46, so
	// 9.99, 115.01, 0 and 47 are each refused. A -0.00 is refused here, though the HID table
	// accepts it, because the lower bound is 10 and not 0. With any other status in the table, the
	// temperature must be null and the count 0.
	const grammar_case cases[] = {
		{"a reading", ok, nullptr},
		{"the lowest", smc("ok", "10.00", "1"), nullptr},
		{"the highest, every key", smc("ok", "115.00", "46"), nullptr},
		{"no service", smc("apple_smc_unavailable", "null", "0"), nullptr},
		{"refused", smc("apple_smc_access_unavailable", "null", "0"), nullptr},
		{"nothing exposed", smc("gpu_smc_not_exposed", "null", "0"), nullptr},

		{"no newline", ok.substr(0, ok.size() - 1), "newline-terminated"},
		{"two lines", ok + smc("gpu_smc_not_exposed", "null", "0"), "after the first line"},
		{"fields in another order",
	         "{\"gpu_smc_c\":45.50,\"status\":\"ok\",\"gpu_sensor_count\":2}\n",
	         "does not start with"},
		{"count before temperature",
	         "{\"status\":\"ok\",\"gpu_sensor_count\":2,\"gpu_smc_c\":45.50}\n", "gpu_smc_c"},
		{"trailing text", ok.substr(0, ok.size() - 1) + " \n", "after the closing brace"},
		{"the other program's status", smc("no_readable_gpu_or_soc_sensor", "null", "0"),
	         "tokens"},
		{"one decimal", smc("ok", "45.5", "2"), "two decimals"},
		{"a leading zero", smc("ok", "045.50", "2"), "leading zero"},
		{"ok without a value", smc("ok", "null", "2"), "null temperature"},
		{"ok below 10", smc("ok", "9.99", "2"), "below 10.00"},
		{"ok with -0.00", smc("ok", "-0.00", "1"), "below 10.00"},
		{"ok negative", smc("ok", "-45.50", "1"), "below 10.00"},
		{"ok above 115", smc("ok", "115.01", "2"), "above 115.00"},
		{"ok with no count", smc("ok", "45.50", "0"), "count of 0"},
		{"ok with 47", smc("ok", "45.50", "47"), "more keys"},
		{"a count with a leading zero", smc("ok", "45.50", "02"), "leading zero"},
		{"a signed count", smc("ok", "45.50", "+2"), "non-negative"},
		{"not exposed with a value", smc("gpu_smc_not_exposed", "45.50", "0"),
	         "without status ok"},
		{"not exposed with a count", smc("gpu_smc_not_exposed", "null", "1"),
	         "count without status ok"},
		{"no service with a count", smc("apple_smc_unavailable", "null", "3"),
	         "count without status ok"},
		{"refused with a value", smc("apple_smc_access_unavailable", "12.00", "0"),
	         "without status ok"},
	};
	check_cases(cases, sizeof cases / sizeof cases[0], parse_smc);
}

// The tables would pass a parser that accepts the right lines but stores wrong values, so the
// stored fields are checked here.
TEST(OutputGrammar, HidFieldsAreReadBack)
{
	std::string line = hid("52.50", "-0.00", "null", "3", "0", "ok");
	hid_report r;
	// Fatal on purpose: after a refused line the fields below would have nothing dependable to
	// show.
	ASSERT_EQ(parse_hid_output(line.data(), line.size(), &r), nullptr);
	EXPECT_TRUE(r.core_set);
	// An exact comparison works because 52.5 has an exact binary form.
	EXPECT_EQ(r.core_c, 52.5);
	EXPECT_TRUE(r.hotspot_set);
	EXPECT_EQ(r.hotspot_c, 0.0);
	// Needed beside the comparison above, since -0.0 == 0.0 holds and a lost minus sign would go
	// unnoticed there.
	EXPECT_TRUE(signbit(r.hotspot_c));
	EXPECT_FALSE(r.soc_set);
	EXPECT_EQ(r.gpu_sensors, 3);
	EXPECT_EQ(r.soc_sensors, 0);
	// Compares the characters, so it does not matter where the parser's status string is stored.
	EXPECT_STREQ(r.status, "ok");

	// The same report is used again on purpose. It still has core_set and hotspot_set true and
	// soc_set false from the first line, so the parser must write all three flags, including those
	// for null fields.
	line = hid("null", "null", "115.00", "0", "512", "ok");
	ASSERT_EQ(parse_hid_output(line.data(), line.size(), &r), nullptr);
	EXPECT_FALSE(r.core_set);
	EXPECT_FALSE(r.hotspot_set);
	EXPECT_TRUE(r.soc_set);
	EXPECT_EQ(r.soc_c, 115.0);
	EXPECT_EQ(r.soc_sensors, 512);
}

TEST(OutputGrammar, SmcFieldsAreReadBack)
{
	std::string line = smc("ok", "10.07", "46");
	smc_report r;
	ASSERT_EQ(parse_smc_output(line.data(), line.size(), &r), nullptr);
	EXPECT_TRUE(r.temp_set);
	// Unlike 52.5, 10.07 has no exact binary form, so a difference of a few units in the last
	// place is allowed.
	EXPECT_DOUBLE_EQ(r.gpu_smc_c, 10.07);
	EXPECT_EQ(r.gpu_sensor_count, 46);
	EXPECT_STREQ(r.status, "ok");

	// Reuses the report, which still says temp_set and a count of 46; a failure line has to clear
	// both.
	line = smc("apple_smc_access_unavailable", "null", "0");
	ASSERT_EQ(parse_smc_output(line.data(), line.size(), &r), nullptr);
	EXPECT_FALSE(r.temp_set);
	EXPECT_EQ(r.gpu_sensor_count, 0);
	EXPECT_STREQ(r.status, "apple_smc_access_unavailable");
}

// Passing nullptr for the report also checks that a caller who wants only the verdict needs no
// report.
TEST(OutputGrammar, ReadsOnlyTheGivenBytes)
{
	/* The size bounds the text: a valid line followed by more bytes outside
	 * the size is still valid, and a cut line is not. */
	std::string line = smc("ok", "45.50", "2") + "garbage";
	// Leaves the seven bytes of "garbage" in memory just past the end, where a parser that looked
	// for a terminator instead of counting would run into them.
	size_t size = line.size() - strlen("garbage");
	EXPECT_EQ(parse_smc_output(line.data(), size, nullptr), nullptr);
	// Two bytes less takes away the newline and the closing brace, so the text ends right after
	// the count 2.
	EXPECT_NE(parse_smc_output(line.data(), size - 2, nullptr), nullptr);
	// Empty input with a null pointer must be answered with a reason and not read from.
	EXPECT_NE(parse_smc_output(nullptr, 0, nullptr), nullptr);
}
