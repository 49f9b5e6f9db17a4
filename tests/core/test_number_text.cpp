#include "double_bits.h"
#include "number_text.h"

#include <float.h>
#include <math.h>

#include <string>

#include <gtest/gtest.h>

/* The one number formatter of the capture and the trace, at the edges no
 * Mac reading reaches: where the exponent starts, the extremes, an exponent
 * of two digits below the ones written in full, the signs of zero and of
 * what is not finite, and NaNs next to the infinities. */
TEST(NumberText, ShortestDecimalThatReadsBack)
{
	const struct {
		double value;
		const char *text;
	} cases[] = {
		{70.0, "70"},
		{0.1, "0.1"},
		{-0.0, "-0"},
		{1e-4, "0.0001"},
		{1e-5, "1e-05"},
		{9999999999999998.0, "9999999999999998"},
		{1e16, "1e+16"},
		{123456789012345678.0, "1.2345678901234568e+17"},
		{5e-324, "5e-324"},
		{1e-15, "1e-15"},
		{9.5e-15, "9.5e-15"},
		{1.25e-10, "1.25e-10"},
		{DBL_MAX, "1.7976931348623157e+308"},
		{-DBL_MIN, "-2.2250738585072014e-308"},
		{NAN, "nan"},
		{-NAN, "nan"},
		{from_bits(0x7FF0000000000001u), "nan"},
		{from_bits(0xFFF0000000000001u), "nan"},
		{from_bits(0x7FFFFFFFFFFFFFFFu), "nan"},
		{INFINITY, "inf"},
		{-INFINITY, "-inf"},
	};
	for (const auto &c : cases) {
		char text[32];
		shortest_decimal(c.value, text, sizeof text);
		EXPECT_EQ(std::string(text), c.text) << c.text;
	}
}
