/* What a Mac can report, which a profile is held to: temperatures in 16.16
 * fixed point, and Product names as IOKit decodes them, UTF-8 or else
 * MacRoman. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile_reader.h"

/* The one reading of UTF-8 in the simulator: whether a Product name is one
 * a Mac gives as it is, and a simulated string's characters
 * (cfstring_bytes.cpp). */
size_t sim_utf8_character_size(const unsigned char *bytes, size_t left)
{
	unsigned char c = bytes[0];
	size_t size = c >= 0xC2 && c <= 0xDF   ? 2
	              : c >= 0xE0 && c <= 0xEF ? 3
	              : c >= 0xF0 && c <= 0xF4 ? 4
	                                       : 1;
	if (size == 1 || size > left)
		return 1;
	/* The second byte's range rules out overlong forms, surrogates and
	 * values past U+10FFFF. */
	unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
	unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
	if (bytes[1] < low || bytes[1] > high)
		return 1;
	for (size_t i = 2; i < size; ++i)
		if ((bytes[i] & 0xC0) != 0x80) /* not a continuation byte */
			return 1;
	return size;
}

namespace profile_reader {

/* A Mac's temperature event holds its level as 16.16 fixed point
 * (IOHIDFamily's IOHIDEventStructDefs.h and IOHIDEventData.h): the value
 * read is the level divided by 65536, and the one level 0x80000000 reads as
 * NaN. So a Mac reports NaN or a multiple of 1/65536 strictly between
 * -32768 and 32768, never an infinity and never -0.0. */
static const double FIXED_POINT_ONE = 65536.0;
static const double FIXED_POINT_LIMIT = 32768.0;
static const double LEVEL_MAX = 2147483647.0; /* 0x7fffffff, and its negation the lowest */

static int is_reportable(double value)
{
	if (__builtin_isnan(value))
		return 1;
	if (!(fabs(value) < FIXED_POINT_LIMIT) || (value == 0 && __builtin_signbit(value)))
		return 0;
	double level = value * FIXED_POINT_ONE; /* exact: a power of two */
	return level == nearbyint(level);
}

/* The level nearest to a number that is not NaN (the even one of two as
 * near), then that level written out exactly: at most 16 decimals. */
static void nearest_reportable(double value, char *text, size_t size)
{
	double level = nearbyint(value * FIXED_POINT_ONE);
	if (level > LEVEL_MAX)
		level = LEVEL_MAX;
	if (level < -LEVEL_MAX)
		level = -LEVEL_MAX;
	uint32_t magnitude = static_cast<uint32_t>(fabs(level));
	uint64_t fraction =
		static_cast<uint64_t>(magnitude % 65536u) * 152587890625u; /* 5^16: 1e16 / 65536 */
	int n = snprintf(text, size, "%s%u", level < 0 ? "-" : "", magnitude / 65536u);
	if (fraction == 0 || n < 0 || static_cast<size_t>(n) >= size)
		return;
	int decimals = 16;
	for (; fraction % 10 == 0; fraction /= 10)
		--decimals;
	snprintf(text + n, size - static_cast<size_t>(n), ".%0*llu", decimals,
	         static_cast<unsigned long long>(fraction));
}

int parse_temperature(parser *p, const field *f, sim_hid_service *service)
{
	service->has_temperature = 1;
	if (value_is(f, "none")) {
		service->has_temperature = 0;
		return 1;
	}
	double value = 0;
	if (value_is(f, "nan"))
		value = NAN;
	else if (value_is(f, "inf"))
		value = HUGE_VAL;
	else if (value_is(f, "-inf"))
		value = -HUGE_VAL;
	else {
		/* -?digits[.digits][e[+-]digits] */
		const unsigned char *s = f->value;
		size_t n = f->value_length, i = 0, digits = 0;
		if (i < n && s[i] == '-')
			++i;
		while (i < n && s[i] >= '0' && s[i] <= '9')
			++i, ++digits;
		if (digits && i < n && s[i] == '.') {
			size_t fraction = 0;
			for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
				++fraction;
			if (!fraction)
				digits = 0;
		}
		if (digits && i < n && (s[i] == 'e' || s[i] == 'E')) {
			size_t exponent = 0;
			++i;
			if (i < n && (s[i] == '+' || s[i] == '-'))
				++i;
			for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
				++exponent;
			if (!exponent)
				digits = 0;
		}
		if (!digits || i != n || n > 64)
			return fail(p, "bad temperature \"%s\" (a decimal number, nan or none)",
			            shown(f).text);
		char text[65];
		memcpy(text, s, n);
		text[n] = 0;
		value = strtod(text, nullptr);
	}
	if (!is_reportable(value)) {
		char nearest[40];
		nearest_reportable(value, nearest, sizeof nearest);
		return fail(p,
		            "temperature %s is not one a Mac can report (nan, or a multiple of "
		            "1/65536 strictly between -32768 and 32768); the nearest is %s",
		            shown(f).text, nearest);
	}
	service->temperature = value;
	return 1;
}

/* Bytes 0x80 to 0xFF of MacRoman, eight to a row, as Unicode code points
 * (0xDB is the euro sign, 0xF0 the Apple logo in the private use area). */
/* clang-format off */
static const uint16_t MAC_ROMAN[128] = {
	0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
	0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
	0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
	0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
	0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
	0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
	0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
	0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
	0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
	0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
	0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
	0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
	0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
	0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
	0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
	0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
/* clang-format on */

/* A name a Mac gives instead, as a profile writes it, cut to what text
 * holds, and its size in bytes. */
struct shown_name {
	char text[200];
	size_t used;
	size_t bytes;
	bool cut;
};

static void show_byte(shown_name *name, unsigned char c)
{
	if (!name->cut && !append_shown(name->text, sizeof name->text, &name->used, c))
		name->cut = true;
	name->text[name->used] = 0;
	name->bytes++;
}

/* Bytes that are not UTF-8 decoded as MacRoman, in UTF-8. */
static void show_mac_roman(const unsigned char *s, size_t n, shown_name *name)
{
	for (size_t i = 0; i < n; ++i) {
		unsigned code = s[i] < 0x80 ? s[i] : MAC_ROMAN[s[i] - 0x80];
		if (code < 0x80) {
			show_byte(name, static_cast<unsigned char>(code));
		} else if (code < 0x800) {
			show_byte(name, static_cast<unsigned char>(0xC0 | code >> 6));
			show_byte(name, static_cast<unsigned char>(0x80 | (code & 0x3F)));
		} else {
			show_byte(name, static_cast<unsigned char>(0xE0 | code >> 12));
			show_byte(name, static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F)));
			show_byte(name, static_cast<unsigned char>(0x80 | (code & 0x3F)));
		}
	}
}

/* A Product name as a Mac can give it. IOKit decodes a property string that
 * is not UTF-8 as MacRoman, and CoreFoundation drops a leading byte-order
 * mark, so a name that would arrive otherwise is refused, with the name a
 * Mac gives instead and its size (from 256 bytes on, hidthermal reads it as
 * empty). */
int check_product_name(parser *p, const field *f)
{
	const unsigned char *s = f->value;
	size_t n = f->value_length;
	shown_name instead = shown_name();
	bool utf8 = true;
	for (size_t at = 0; at < n && utf8;) {
		size_t size = sim_utf8_character_size(s + at, n - at);
		utf8 = size > 1 || s[at] < 0x80;
		at += size;
	}
	const char *why = nullptr;
	if (!utf8) {
		show_mac_roman(s, n, &instead);
		why = "is not UTF-8: a Mac decodes it as MacRoman and gives";
	} else if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
		for (size_t i = 3; i < n; ++i)
			show_byte(&instead, s[i]);
		why = "starts with a byte-order mark, which a Mac drops: it gives";
	}
	if (why == nullptr)
		return 1;
	return fail(p, "product \"%s\" %s \"%s\"%s (%zu bytes)", shown(f).text, why, instead.text,
	            instead.cut ? "..." : "", instead.bytes);
}

} /* namespace profile_reader */
