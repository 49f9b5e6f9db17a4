/*
 * Checks a running maximum of temperatures and its printed form. A temp_stat goes through
 * temp_stat_init first, then temp_stat_add takes readings one by one, and max_c is printed into a
 * captured stream to compare its text. Bit patterns are compared where == cannot decide: NaN
 * equals nothing, and -0.0 equals 0.0.
 */
#include "double_bits.h"
#include "temp_json.h"
#include "temp_stat.h"

#include <float.h>
#include <math.h>

#include <gtest/gtest.h>

#include "captured_output.h"

static std::string printed(double value)
{
	captured_output out;
	print_temp_value(out.stream, value);
	return out.text();
}

TEST(TempStat, StartsUnsetAsTheQuietNaNPattern)
{
	temp_stat stat;
	// Stale values go in first, so the test fails if temp_stat_init leaves either field as it was.
	stat.max_c = 12.0;
	stat.accepted = 7;
	temp_stat_init(&stat);
	EXPECT_EQ(bits_of(stat.max_c), 0x7FF8000000000000u);
	EXPECT_EQ(stat.accepted, 0u);
	EXPECT_EQ(printed(stat.max_c), "null");
}

TEST(TempStat, FiniteReadingTestFollowsTheBitPattern)
{
	// A double is not finite exactly when its eleven exponent bits are all ones, whatever the
	// sign: DBL_MAX has 0x7FE there and passes, while +inf has 0x7FF and fails.
	struct {
		uint64_t bits;
		bool finite;
	} cases[] = {
		{0x0000000000000000u, true},  /* 0.0 */
		{0x8000000000000000u, true},  /* -0.0 */
		{0x0000000000000001u, true},  /* smallest subnormal */
		{0x7FEFFFFFFFFFFFFFu, true},  /* DBL_MAX */
		{0xFFEFFFFFFFFFFFFFu, true},  /* -DBL_MAX */
		{0x7FF0000000000000u, false}, /* +inf */
		{0xFFF0000000000000u, false}, /* -inf */
		{0x7FF8000000000000u, false}, /* quiet NaN */
		{0xFFF8000000000000u, false}, /* negative quiet NaN */
		{0x7FF0000000000001u, false}, /* signalling NaN */
		{0xFFFFFFFFFFFFFFFFu, false}, /* all ones */
	};
	for (const auto &c : cases)
		EXPECT_EQ(is_finite_reading(from_bits(c.bits)), c.finite) << std::hex << c.bits;
}

TEST(TempStat, AddKeepsTheGreatestAndCountsEveryReading)
{
	struct {
		const char *what;
		double readings[3];
		// Only the first n readings are added; the rest of the array is zero-filled and would
		// otherwise raise the count.
		int n;
		const char *printed;
	} cases[] = {
		{"one reading", {48.0}, 1, "48.00"},
		{"greater replaces", {48.0, 52.5}, 2, "52.50"},
		{"smaller keeps", {52.5, 48.0}, 2, "52.50"},
		{"equal counts but keeps", {55.25, 55.25, 40.0}, 3, "55.25"},
		/* 0.0 is not greater than -0.0, so the first reading stays */
		{"minus zero then zero", {-0.0, 0.0}, 2, "-0.00"},
		{"zero then minus zero", {0.0, -0.0}, 2, "0.00"},
	};
	for (const auto &c : cases) {
		temp_stat stat;
		temp_stat_init(&stat);
		for (int i = 0; i < c.n; i++)
			temp_stat_add(&stat, c.readings[i]);
		EXPECT_EQ(stat.accepted, static_cast<uint32_t>(c.n)) << c.what;
		EXPECT_EQ(printed(stat.max_c), c.printed) << c.what;
	}
}

TEST(TempStat, MinusZeroFirstKeepsItsSignBit)
{
	temp_stat stat;
	temp_stat_init(&stat);
	temp_stat_add(&stat, -0.0);
	temp_stat_add(&stat, 0.0);
	EXPECT_EQ(bits_of(stat.max_c), 0x8000000000000000u);
}

TEST(TempStat, PrintsTwoDecimalsRoundedAsPrintfDoesOrNull)
{
	struct {
		double value;
		const char *text;
	} cases[] = {
		{52.125, "52.12"},                      /* exactly halfway in binary: to even */
		{52.375, "52.38"},     {0.005, "0.01"}, /* just above halfway in binary */
		{0.0, "0.00"},         {-0.0, "-0.00"}, {115.0, "115.00"},  {45.5, "45.50"},
		{9.99609375, "10.00"}, {-1.0, "-1.00"}, {DBL_MAX, nullptr}, {INFINITY, "null"},
		{-INFINITY, "null"},   {NAN, "null"},   {-NAN, "null"},
	};
	for (const auto &c : cases) {
		if (c.text == nullptr) {
			/* a finite value is always a number, however long */
			std::string s = printed(c.value);
			// DBL_MAX is about 1.8e308, so it has 309 digits before the point; the point and two
			// decimals make 312.
			EXPECT_EQ(s.size(), 312u);
			EXPECT_EQ(s.substr(s.size() - 3), ".00");
			continue;
		}
		EXPECT_EQ(printed(c.value), c.text) << c.value;
	}
}
