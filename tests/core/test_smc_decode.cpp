/*
 * Checks how raw sensor bytes become temperatures. Names are packed into 32-bit codes, and
 * readings built by make_reading go through smc_decode_celsius, where type and size together
 * select the decoding. A pair it does not know must return false. Plausibility plays no part at
 * this level: -128 and NaN decode like any other value.
 */
#include "smc_decode.h"

#include <math.h>

#include <gtest/gtest.h>

#include "fake_smc_source.h"
#include "smc_keys.h"

static const uint32_t FLT = 0x666C7420;
static const uint32_t SP78 = 0x73703738;

TEST(SmcKeyCode, PacksTheFirstCharacterHighest)
{
	EXPECT_EQ(smc_key_code("Tg0U"), 0x54673055u);
	EXPECT_EQ(smc_key_code("TG1P"), 0x54473150u);
	EXPECT_EQ(smc_key_code("flt "), FLT);
	EXPECT_EQ(smc_key_code("sp78"), SP78);
	// Bytes from 0x80 up must be taken as unsigned, or sign extension would smear ones over the
	// higher bytes. The zero byte still counts as the fourth character.
	EXPECT_EQ(smc_key_code("\xff\x80\x01\x00"), 0xFF800100u);
}

TEST(SmcDecode, DecodesBothTypesAtTheirSizes)
{
	struct {
		const char *what;
		uint32_t type, size;
		std::vector<uint8_t> bytes;
		double expected;
	} cases[] = {
		{"sp78 45.5", SP78, 2, {0x2D, 0x80}, 45.5},
		{"sp78 just under 10", SP78, 2, {0x09, 0xFF}, 9.0 + 255.0 / 256.0},
		{"sp78 10", SP78, 2, {0x0A, 0x00}, 10.0},
		{"sp78 115", SP78, 2, {0x73, 0x00}, 115.0},
		{"sp78 just over 115", SP78, 2, {0x73, 0x01}, 115.0 + 1.0 / 256.0},
		{"sp78 -1", SP78, 2, {0xFF, 0x00}, -1.0},
		{"sp78 most negative", SP78, 2, {0x80, 0x00}, -128.0},
		{"sp78 most positive", SP78, 2, {0x7F, 0xFF}, 32767.0 / 256.0},
		{"sp78 ignores the bytes past its size", SP78, 2, {0x2D, 0x80, 0x99, 0x99}, 45.5},
		{"flt 50", FLT, 4, {0x00, 0x00, 0x48, 0x42}, 50.0},
		{"flt 45.25", FLT, 4, {0x00, 0x00, 0x35, 0x42}, 45.25},
		{"flt -2", FLT, 4, {0x00, 0x00, 0x00, 0xC0}, -2.0},
		{"flt smallest subnormal", FLT, 4, {0x01, 0x00, 0x00, 0x00}, 1.401298464324817e-45},
	};
	for (const auto &c : cases) {
		smc_key_reading r = make_reading(c.type, c.size, c.bytes);
		// No row expects -999, so a decode that returns true without writing its result fails the
		// comparison below.
		double t = -999.0;
		ASSERT_TRUE(smc_decode_celsius(&r, &t)) << c.what;
		// Exact comparison holds because nothing rounds: sp78 is a signed big-endian integer over
		// 256 (0x2D80 is 11648, giving 45.5), and a float widens to double exactly.
		EXPECT_EQ(t, c.expected) << c.what;
	}
}

TEST(SmcDecode, FloatSpecialsDecodeAsThemselves)
{
	smc_key_reading nan_reading = make_reading(FLT, 4, {0x00, 0x00, 0xC0, 0x7F});
	smc_key_reading inf_reading = make_reading(FLT, 4, {0x00, 0x00, 0x80, 0xFF});
	double t = 0.0;
	ASSERT_TRUE(smc_decode_celsius(&nan_reading, &t));
	EXPECT_TRUE(isnan(t));
	ASSERT_TRUE(smc_decode_celsius(&inf_reading, &t));
	EXPECT_TRUE(isinf(t) && t < 0);
}

TEST(SmcDecode, AnyOtherSizeOrTypeIsAbsent)
{
	struct {
		uint32_t type, size;
	} cases[] = {
		{FLT, 2},
		{FLT, 0},
		{FLT, 8},
		{FLT, 32},
		{SP78, 4},
		{SP78, 1},
		{SP78, 0},
		{0x75693820 /* "ui8 " */, 1},
		{0x666C7421, 4},
		{0x73703739, 2},
		{0x53503738 /* "SP78" */, 2},
	};
	for (const auto &c : cases) {
		// These bytes are 50.0 as a float, so only the type or the size can cause the refusal.
		smc_key_reading r = make_reading(c.type, c.size, {0x00, 0x00, 0x48, 0x42});
		double t = 7.0;
		EXPECT_FALSE(smc_decode_celsius(&r, &t)) << std::hex << c.type << " " << c.size;
		// A refusal must leave the caller's value as it was.
		EXPECT_EQ(t, 7.0);
	}
}
