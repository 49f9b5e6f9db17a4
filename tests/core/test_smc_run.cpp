/*
 * Runs the whole SMC probe, smc_run, against a fake source and compares the one line it prints.
 * The run reaches its fake through the global the_fake_smc, so that pointer must be set before
 * each call. The fake supplies the open result and the key readings, and records the reads and
 * closes that the tests check afterwards. Output goes to a captured stream, which the fake is also
 * given.
 */
#include "smc_run.h"

#include <math.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "fake_smc_source.h"
#include "gpu_keys.h"

static const uint32_t FLT = 0x666C7420;
static const uint32_t SP78 = 0x73703738;

// Packs without calling smc_key_code, so the expected codes do not depend on it. "Tg0U" gives
// 0x54673055; the name must have at least four characters.
static uint32_t code(const char *name)
{
	uint32_t c = 0;
	for (int i = 0; i < 4; i++)
		c = c * 256 + static_cast<unsigned char>(name[i]);
	return c;
}

static smc_key_reading flt(float value)
{
	smc_key_reading r = make_reading(FLT, 4, {});
	// The value's own memory order is what the reading holds: 40.0f is 0x42200000 and is stored as
	// 00 00 20 42.
	memcpy(r.data_bytes, &value, 4); /* the test machine is little-endian too */
	return r;
}

// GoogleTest builds a new fixture for each test, so the fake's counters start afresh and SetUp
// must point the global at the new fake.
struct SmcRun : ::testing::Test {
	fake_smc fake;
	captured_output out;

	void SetUp() override
	{
		fake.out = &out;
		the_fake_smc = &fake;
	}
	std::string run()
	{
		smc_run(out.stream);
		return out.text();
	}
};

TEST_F(SmcRun, OpenFailuresPrintTheirLineAtOnceAndNeverClose)
{
	fake.open_result = SMC_OPEN_NOT_FOUND;
	EXPECT_EQ(run(), SMC_LINE_UNAVAILABLE);
	EXPECT_EQ(fake.closes, 0);
	EXPECT_TRUE(fake.reads.empty());

	// The fixture's capture already holds the first line, so the second failure gets a fake and a
	// capture of its own.
	fake_smc refused;
	captured_output o;
	refused.out = &o;
	refused.open_result = SMC_OPEN_REFUSED;
	the_fake_smc = &refused;
	smc_run(o.stream);
	EXPECT_EQ(o.text(), SMC_LINE_ACCESS_UNAVAILABLE);
	EXPECT_EQ(refused.closes, 0);
	EXPECT_TRUE(refused.reads.empty());
}

TEST_F(SmcRun, PrintsTheGreatestAcceptedReadingAndTheCount)
{
	// Each row lists the keys that answer and the line they must produce. Accepted readings run
	// from 10 to 115 with both ends included, which the nextafterf rows pin to the neighbouring
	// float. In "the example", 0x3740 is 55.25, equal to the Tf04 reading: the maximum stays and
	// the count still reaches 3.
	struct {
		const char *what;
		std::vector<std::pair<const char *, smc_key_reading>> keys;
		std::string expected;
	} cases[] = {
		{"nothing answers", {}, SMC_LINE_NOT_EXPOSED},
		{"the example",
	         {{"Tg0U", flt(40.0f)},
	          {"Tf04", flt(55.25f)},
	          {"TG1P", make_reading(SP78, 2, {0x37, 0x40})}},
	         smc_line_ok("55.25", 3)},
		{"sp78 45.5 accepted",
	         {{"Tg0X", make_reading(SP78, 2, {0x2D, 0x80})}},
	         smc_line_ok("45.50", 1)},
		{"sp78 10.0 accepted",
	         {{"Tg0X", make_reading(SP78, 2, {0x0A, 0x00})}},
	         smc_line_ok("10.00", 1)},
		{"sp78 115.0 accepted",
	         {{"Tg0X", make_reading(SP78, 2, {0x73, 0x00})}},
	         smc_line_ok("115.00", 1)},
		{"flt 50.0 accepted",
	         {{"TG0D", make_reading(FLT, 4, {0, 0, 0x48, 0x42})}},
	         smc_line_ok("50.00", 1)},
		{"flt 10.0 accepted", {{"Tg0D", flt(10.0f)}}, smc_line_ok("10.00", 1)},
		{"sp78 just under 10 rejected",
	         {{"Tg0X", make_reading(SP78, 2, {0x09, 0xFF})}},
	         SMC_LINE_NOT_EXPOSED},
		{"sp78 just over 115 rejected",
	         {{"Tg0X", make_reading(SP78, 2, {0x73, 0x01})}},
	         SMC_LINE_NOT_EXPOSED},
		{"sp78 -1 rejected",
	         {{"Tg0X", make_reading(SP78, 2, {0xFF, 0x00})}},
	         SMC_LINE_NOT_EXPOSED},
		{"flt just under 10 rejected",
	         {{"Tg0d", flt(nextafterf(10.0f, 0.0f))}},
	         SMC_LINE_NOT_EXPOSED},
		{"flt just over 115 rejected",
	         {{"Tg0d", flt(nextafterf(115.0f, 200.0f))}},
	         SMC_LINE_NOT_EXPOSED},
		{"flt NaN and infinities rejected",
	         {{"Tg0d", flt(NAN)}, {"Tg0g", flt(INFINITY)}, {"Tg0j", flt(-INFINITY)}},
	         SMC_LINE_NOT_EXPOSED},
		{"flt with size 2 skipped",
	         {{"Tg0d", make_reading(FLT, 2, {0, 0, 0x48, 0x42})}},
	         SMC_LINE_NOT_EXPOSED},
		{"sp78 with size 4 skipped",
	         {{"Tg0d", make_reading(SP78, 4, {0x2D, 0x80, 0, 0})}},
	         SMC_LINE_NOT_EXPOSED},
		{"other type skipped",
	         {{"Tg0d", make_reading(0x75693820, 1, {40})}},
	         SMC_LINE_NOT_EXPOSED},
		{"rejected readings leave the count alone",
	         {{"Tg0U", flt(200.0f)}, {"Tg0X", flt(42.0f)}, {"Tg0d", flt(5.0f)}},
	         smc_line_ok("42.00", 1)},
		{"keys off the table are never read", {{"TC0P", flt(50.0f)}}, SMC_LINE_NOT_EXPOSED},
	};
	for (const auto &c : cases) {
		// A fresh fake and capture for each row keep keys, counters and text from carrying over.
		fake_smc f;
		captured_output o;
		f.out = &o;
		for (const auto &k : c.keys)
			f.keys[code(k.first)] = k.second;
		the_fake_smc = &f;
		smc_run(o.stream);
		EXPECT_EQ(o.text(), c.expected) << c.what;
		EXPECT_EQ(f.closes, 1) << c.what;
		// Nothing may have been written when the close happens: the result line comes after the
		// connection is released.
		EXPECT_EQ(f.written_at_close, 0u) << c.what;
	}
}

TEST_F(SmcRun, ScansExactlyTheTableInOrder)
{
	std::vector<uint32_t> expected;
	for (const char *key : GPU_KEYS)
		expected.push_back(code(key));
	// Pins the table's size, so adding or removing a key means changing this number too.
	ASSERT_EQ(expected.size(), 46u);

	EXPECT_EQ(run(), SMC_LINE_NOT_EXPOSED);
	EXPECT_EQ(fake.reads, expected);
	// The expected list is built from the table itself; this literal ties its first entry to a
	// fixed code.
	EXPECT_EQ(fake.reads.front(), 0x54673055u); /* "Tg0U" */
}
