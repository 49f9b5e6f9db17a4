/* Reader of the machine profile text. Strict: the first bad line stops the
 * read with its line number, nothing after it is guessed at. */
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sim_internal.h"

namespace {

// The directive word takes one of these slots, so a line carries at most 15 fields after it.
// split_line refuses a seventeenth item before it would write past the array.
const size_t MAX_FIELDS = 16;

// One word of a line, with or without =value. The name points into the caller's text and the value
// into scratch, neither zero-terminated, so both must be read by length. Both hold only while
// their line is being parsed; keep_text copies what has to outlast it.
struct field {
	const unsigned char *name;
	size_t name_length;
	// Tells a bare word from word="", since value_length is 0 for both.
	int has_value;
	// Lets parse_hid tell product="none", a sensor with that name, from the keyword product=none.
	int quoted;
	unsigned char *value; /* unescaped, in the parser's scratch buffer */
	size_t value_length;
};

// State of one sim_profile_parse call. The scratch buffer and the fields are replaced on every
// line, while failed and the given flags last for the whole text.
struct parser {
	const char *file;
	size_t line;
	char *error;
	size_t error_size;
	int failed;
	sim_profile *profile;
	unsigned char *scratch; /* unescaped values of the current line */
	size_t scratch_used;
	field fields[MAX_FIELDS];
	size_t field_count;
	// These flags record that a directive was seen, which the profile alone may not show: a mac
	// line without fields stores nothing, yet a second mac line is still refused.
	int smc_service_given;
	int services_given;
	int mac_given;
};

int fail(parser *p, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Returns 0 in every case so that a parse function can report and give up in one return statement.
// Only the first message is kept; later calls leave the error text alone.
int fail(parser *p, const char *format, ...)
{
	if (p->failed)
		return 0;
	p->failed = 1;
	int used = snprintf(p->error, p->error_size, "profile %s:%zu: ", p->file, p->line);
	// snprintf returns the length it wanted to write, so a result at or past error_size means the
	// prefix was already cut and there is no room for the message. An error_size of 0 ends here
	// too, with nothing written.
	if (used >= 0 && static_cast<size_t>(used) < p->error_size) {
		va_list args;
		va_start(args, format);
		vsnprintf(p->error + used, p->error_size - static_cast<size_t>(used), format, args);
		va_end(args);
	}
	return 0;
}

int is_blank(unsigned char c)
{
	// Counting the carriage return as blank lets lines ending in CR LF parse like the others. The
	// newline never gets here, because sim_profile_parse cuts lines at it.
	return c == ' ' || c == '\t' || c == '\r';
}

// Gives 0 to 15, or -1 for any other byte. parse_number uses it for decimal numbers too and
// refuses digits that reach the base.
int hex_digit(unsigned char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

/* Appends byte c to text as a profile writes it; false when it does not
 * fit. */
bool append_shown(char *text, size_t size, size_t *used, unsigned char c)
{
	// The longest form is the four characters of \xHH plus the zero byte snprintf adds. Five free
	// bytes are asked for even when c is plain, which also leaves the caller room for a
	// terminator.
	if (*used + 5 > size)
		return false;
	// Quotes and backslashes go out as hex escapes as well: a quote becomes \x22, which split_line
	// reads back as the same byte.
	if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
		text[(*used)++] = static_cast<char>(c);
	else
		*used += static_cast<size_t>(snprintf(text + *used, size - *used, "\\x%02x", c));
	return true;
}

/* Shows a value in messages the way it would be written in a profile. */
const char *shown(const field *f)
{
	// The buffer is shared by all calls, so the result lasts only until the next one and a single
	// message can hold just one shown value. Longer values are cut without a mark.
	static char text[80];
	size_t out = 0;
	for (size_t i = 0; i < f->value_length; ++i)
		if (!append_shown(text, sizeof text - 1, &out, f->value[i]))
			break;
	text[out] = 0;
	return text;
}

int name_is(const field *f, const char *name)
{
	size_t n = strlen(name);
	// The lengths are compared first, so memcmp never reads past a name that has no terminator.
	return f->name_length == n && memcmp(f->name, name, n) == 0;
}

int value_is(const field *f, const char *text)
{
	size_t n = strlen(text);
	return f->value_length == n && memcmp(f->value, text, n) == 0;
}

/* Splits one line into fields. The first field is the directive word. */
int split_line(parser *p, const unsigned char *s, size_t n)
{
	size_t i = 0;
	// A blank or comment-only line returns 1 with field_count still 0, which sim_profile_parse
	// takes as nothing to do.
	p->field_count = 0;
	p->scratch_used = 0;
	for (;;) {
		while (i < n && is_blank(s[i]))
			++i;
		// A # starts a comment between fields and also ends a bare name or value it touches.
		// Inside quotes it is an ordinary byte.
		if (i == n || s[i] == '#')
			return 1;
		if (p->field_count == MAX_FIELDS)
			return fail(p, "too many fields");
		field *f = &p->fields[p->field_count++];
		f->name = s + i;
		while (i < n && !is_blank(s[i]) && s[i] != '#' && s[i] != '=' && s[i] != '"')
			++i;
		f->name_length = static_cast<size_t>(s + i - f->name);
		f->has_value = 0;
		f->quoted = 0;
		// Values lie back to back in scratch with no terminators. Unescaping never lengthens text
		// (\x41 is four bytes in and one out), so a buffer as long as the line holds them all.
		f->value = p->scratch + p->scratch_used;
		f->value_length = 0;
		if (i < n && s[i] == '"')
			return fail(p, "quote inside a field name");
		// Reached when a field starts with =. In "page =5" the blank ends page as a word without a
		// value, and "=5" is then refused here.
		if (f->name_length == 0)
			return fail(p, "field without a name");
		if (i == n || s[i] != '=')
			continue;
		++i;
		f->has_value = 1;
		unsigned char *out = f->value;
		if (i < n && s[i] == '"') {
			++i;
			f->quoted = 1;
			for (;;) {
				if (i == n)
					return fail(p, "unterminated quoted value");
				unsigned char c = s[i++];
				if (c == '"')
					break;
				if (c != '\\') {
					*out++ = c;
					continue;
				}
				if (i == n)
					return fail(p, "unterminated quoted value");
				c = s[i++];
				if (c == '\\' || c == '"') {
					*out++ = c;
				} else if (c == 'x') {
					// Both positions are checked against n, so an escape cut off by the end of the
					// line gives -1 instead of reading on. For \x4a, high is 4 and low is 10,
					// which makes 4 * 16 + 10 = 74.
					int high = i < n ? hex_digit(s[i]) : -1;
					int low = i + 1 < n ? hex_digit(s[i + 1]) : -1;
					if (high < 0 || low < 0)
						return fail(p, "\\x needs two hex digits");
					*out++ = static_cast<unsigned char>(high * 16 + low);
					i += 2;
				} else {
					return fail(
						p,
						"unknown escape \\%c (only \\\\, \\\" and \\xHH)",
						c >= 0x20 && c < 0x7f ? c : '?');
				}
			}
			// Without this check, product="a"temp=1 would pass as two fields with nothing between
			// them.
			if (i < n && !is_blank(s[i]) && s[i] != '#')
				return fail(p, "text after a closing quote");
		} else {
			while (i < n && !is_blank(s[i]) && s[i] != '#') {
				if (s[i] == '"')
					return fail(p, "quote inside a bare value");
				*out++ = s[i++];
			}
			// A bare value needs at least one byte. An empty value has to be written as "", which
			// the quoted branch accepts.
			if (out == f->value)
				return fail(p, "empty value for %.*s",
				            static_cast<int>(f->name_length),
				            reinterpret_cast<const char *>(f->name));
		}
		f->value_length = static_cast<size_t>(out - f->value);
		p->scratch_used += f->value_length;
	}
}

/* Decimal or 0x-hex, no sign, at most `limit`. */
int parse_number(parser *p, const field *f, uint64_t low, uint64_t limit, uint64_t *out)
{
	const unsigned char *s = f->value;
	size_t n = f->value_length, i = 0;
	unsigned base = 10;
	// The n > 2 test sends a lone "0x" down the decimal path, where the x is refused as a bad
	// digit.
	if (n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		base = 16;
		i = 2;
	}
	uint64_t value = 0;
	// Only a quoted empty value gets here with no digits.
	if (i == n)
		goto bad;
	for (; i < n; ++i) {
		int d = hex_digit(s[i]);
		if (d < 0 || static_cast<unsigned>(d) >= base)
			goto bad;
		// Tests value * base + d > limit without computing it, so nothing can overflow; the first
		// half keeps limit - d from wrapping below zero. With limit 255 and value 25, the digit 5
		// passes because 250 / 10 is 25, while the digit 6 fails because 249 / 10 is 24.
		if (static_cast<uint64_t>(d) > limit ||
		    value > (limit - static_cast<uint64_t>(d)) / base)
			goto range;
		value = value * base + static_cast<uint64_t>(d);
	}
	// The output is written only after this test, so a refused number leaves the caller's variable
	// as it was.
	if (value < low)
		goto range;
	*out = value;
	return 1;
bad:
	return fail(p, "bad number \"%s\" for %.*s", shown(f), static_cast<int>(f->name_length),
	            reinterpret_cast<const char *>(f->name));
range:
	return fail(p, "%.*s must be %llu to %llu", static_cast<int>(f->name_length),
	            reinterpret_cast<const char *>(f->name), static_cast<unsigned long long>(low),
	            static_cast<unsigned long long>(limit));
}

/* A Mac's temperature event holds its level as 16.16 fixed point
 * (IOHIDFamily's IOHIDEventStructDefs.h and IOHIDEventData.h): the value
 * read is the level divided by 65536, and the one level 0x80000000 reads as
 * NaN. So a Mac reports NaN or a multiple of 1/65536 strictly between
 * -32768 and 32768, never an infinity and never -0.0. */
const double FIXED_POINT_ONE = 65536.0;
const double FIXED_POINT_LIMIT = 32768.0;
const double LEVEL_MAX = 2147483647.0; /* 0x7fffffff, and its negation the lowest */

int is_reportable(double value)
{
	if (__builtin_isnan(value))
		return 1;
	// Written as a negated less-than so that infinities are refused along with large numbers.
	// Negative zero compares equal to 0, so only its sign bit gives it away.
	if (!(fabs(value) < FIXED_POINT_LIMIT) || (value == 0 && __builtin_signbit(value)))
		return 0;
	double level = value * FIXED_POINT_ONE; /* exact: a power of two */
	// The value fits when scaling leaves no fraction: 21.5 gives 1409024 and passes, 21.3 gives
	// 1395916.8 and is refused.
	return level == nearbyint(level);
}

/* The level nearest to a number that is not NaN (the even one of two as
 * near), then that level written out exactly: at most 16 decimals. */
void nearest_reportable(double value, char *text, size_t size)
{
	// For 0.1 the scaled value 6553.6 rounds to level 6554, which the steps below write out as
	// 0.100006103515625.
	double level = nearbyint(value * FIXED_POINT_ONE);
	// The clamp also catches infinities, and it must come before the cast to uint32_t, which could
	// not hold them. An infinite input ends up as 32767.9999847412109375.
	if (level > LEVEL_MAX)
		level = LEVEL_MAX;
	if (level < -LEVEL_MAX)
		level = -LEVEL_MAX;
	uint32_t magnitude = static_cast<uint32_t>(fabs(level));
	uint64_t fraction =
		static_cast<uint64_t>(magnitude % 65536u) * 152587890625u; /* 5^16: 1e16 / 65536 */
	// The sign is printed apart from the whole part, which cannot carry it when it is 0: -0.3
	// becomes level -19661 and shows as -0.3000030517578125. A level of -0.0 is not below 0, so it
	// shows as plain 0.
	int n = snprintf(text, size, "%s%u", level < 0 ? "-" : "", magnitude / 65536u);
	// A zero fraction has to leave here, because the loop below strips trailing zeros and would
	// never end on 0.
	if (fraction == 0 || n < 0 || static_cast<size_t>(n) >= size)
		return;
	int decimals = 16;
	for (; fraction % 10 == 0; fraction /= 10)
		--decimals;
	// The padding restores leading zeros that the integer lost: level 1 has the fraction
	// 152587890625, only 12 digits, and must print as 0.0000152587890625.
	snprintf(text + n, size - static_cast<size_t>(n), ".%0*llu", decimals,
	         static_cast<unsigned long long>(fraction));
}

// Fills in the service's temperature and has_temperature. The syntax is checked by hand before
// strtod runs, since strtod alone would also take hex, leading blanks and words such as infinity.
int parse_temperature(parser *p, const field *f, sim_hid_service *service)
{
	service->has_temperature = 1;
	if (value_is(f, "none")) {
		service->has_temperature = 0;
		return 1;
	}
	double value = 0;
	// The infinities are recognised only so that is_reportable refuses them below with the nearest
	// value, rather than as malformed text.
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
		// Setting digits back to 0 marks the number as malformed, so "12." and "1e" fail the same
		// test below as a value with no leading digits, such as ".5".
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
		// i != n catches text left over after a valid number. The limit of 64 keeps the copy and
		// its terminator inside text.
		if (!digits || i != n || n > 64)
			return fail(p, "bad temperature \"%s\" (a decimal number, nan or none)",
			            shown(f));
		char text[65];
		memcpy(text, s, n);
		text[n] = 0;
		value = strtod(text, nullptr);
	}
	// An exponent too large for a double, as in 1e999, comes back from strtod as infinity and is
	// refused here too.
	if (!is_reportable(value)) {
		char nearest[40];
		nearest_reportable(value, nearest, sizeof nearest);
		return fail(p,
		            "temperature %s is not one a Mac can report (nan, or a multiple of "
		            "1/65536 strictly between -32768 and 32768); the nearest is %s",
		            shown(f), nearest);
	}
	service->temperature = value;
	return 1;
}

// Holds a line to the names in allowed, a list ended by nullptr, each given at most once and with
// a value. After it succeeds, a field returned by find is the only one of its name and has a
// value. Both loops start at 1 because field 0 is the directive.
int check_fields(parser *p, const char *directive, const char *const *allowed)
{
	for (size_t i = 1; i < p->field_count; ++i) {
		const field *f = &p->fields[i];
		int known = 0;
		for (const char *const *a = allowed; *a; ++a)
			known |= name_is(f, *a);
		if (!known)
			return fail(p, "unknown field \"%.*s\" for %s",
			            static_cast<int>(f->name_length),
			            reinterpret_cast<const char *>(f->name), directive);
		if (!f->has_value)
			return fail(p, "field %.*s needs a value", static_cast<int>(f->name_length),
			            reinterpret_cast<const char *>(f->name));
		for (size_t j = 1; j < i; ++j)
			if (p->fields[j].name_length == f->name_length &&
			    memcmp(p->fields[j].name, f->name, f->name_length) == 0)
				return fail(p, "field %.*s given twice",
				            static_cast<int>(f->name_length),
				            reinterpret_cast<const char *>(f->name));
	}
	return 1;
}

// Returns nullptr for a field that was not given, which callers use to keep a default or to demand
// the field. The pointer is good until the next line is split.
const field *find(const parser *p, const char *name)
{
	for (size_t i = 1; i < p->field_count; ++i)
		if (name_is(&p->fields[i], name))
			return &p->fields[i];
	return nullptr;
}

// Makes room for needed items by doubling from 16, so a seventeenth item raises the capacity to
// 32. On failure neither the array nor the capacity changes, and the old block still belongs to
// the profile for sim_profile_free to release.
int grow(void **array, size_t *capacity, size_t needed, size_t item_size)
{
	if (needed <= *capacity)
		return 1;
	size_t wanted = *capacity ? *capacity * 2 : 16;
	while (wanted < needed)
		wanted *= 2;
	void *bigger = realloc(*array, wanted * item_size);
	if (!bigger)
		return 0;
	*array = bigger;
	*capacity = wanted;
	return 1;
}

/* Keeps a field's value (zero-terminated) in the profile's pool. */
int keep_text(parser *p, const field *f, sim_text *text)
{
	sim_profile *m = p->profile;
	void *pool = m->pool;
	if (!grow(&pool, &m->pool_capacity, m->pool_length + f->value_length + 1, 1))
		return fail(p, "out of memory");
	m->pool = static_cast<unsigned char *>(pool);
	// An offset is stored rather than a pointer, because a later grow may move the pool.
	text->offset = m->pool_length;
	text->length = f->value_length;
	text->given = 1;
	if (f->value_length)
		memcpy(m->pool + m->pool_length, f->value, f->value_length);
	m->pool_length += f->value_length;
	// The terminator is not counted in text->length. An empty value still takes this one byte and
	// is marked as given.
	m->pool[m->pool_length++] = 0;
	return 1;
}

/* Bytes 0x80 to 0xFF of MacRoman, eight to a row, as Unicode code points
 * (0xDB is the euro sign, 0xF0 the Apple logo in the private use area). */
/* clang-format off */
const uint16_t MAC_ROMAN[128] = {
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
	// Filled through append_shown, so quotes and bytes outside printable ASCII take four
	// characters each.
	char text[200];
	size_t used;
	// Counts bytes even after text is full, so the message gives the true size of a name it shows
	// only in part.
	size_t bytes;
	bool cut;
};

void show_byte(shown_name *name, unsigned char c)
{
	if (!name->cut && !append_shown(name->text, sizeof name->text, &name->used, c))
		name->cut = true;
	// append_shown asks for five free bytes and uses at most four, so the terminator always has a
	// place.
	name->text[name->used] = 0;
	name->bytes++;
}

/* Bytes that are not UTF-8 decoded as MacRoman, in UTF-8. */
void show_mac_roman(const unsigned char *s, size_t n, shown_name *name)
{
	for (size_t i = 0; i < n; ++i) {
		unsigned code = s[i] < 0x80 ? s[i] : MAC_ROMAN[s[i] - 0x80];
		// Encodes the code point in one, two or three UTF-8 bytes: 0x00E9 becomes C3 A9 and 0x20AC
		// becomes E2 82 AC. No four-byte case is needed, as table entries are 16 bits wide.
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
		// A size of 1 is accepted only for an ASCII byte; on a byte from 0x80 up it means the name
		// is not UTF-8, and the loop stops.
		utf8 = size > 1 || s[at] < 0x80;
		at += size;
	}
	const char *why = nullptr;
	if (!utf8) {
		show_mac_roman(s, n, &instead);
		why = "is not UTF-8: a Mac decodes it as MacRoman and gives";
	} else if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
		// Starts after the three bytes of the mark. The mark is itself valid UTF-8, so it needs
		// this separate test.
		for (size_t i = 3; i < n; ++i)
			show_byte(&instead, s[i]);
		why = "starts with a byte-order mark, which a Mac drops: it gives";
	}
	if (why == nullptr)
		return 1;
	return fail(p, "product \"%s\" %s \"%s\"%s (%zu bytes)", shown(f), why, instead.text,
	            instead.cut ? "..." : "", instead.bytes);
}

// Adds one sensor, or repeat copies of it, to the profile. The fields are checked first and the
// service is built in a local, so nothing reaches the services array until the whole line has been
// accepted.
int parse_hid(parser *p)
{
	static const char *const allowed[] = {"product", "temp",   "page",
	                                      "usage",   "repeat", nullptr};
	if (!check_fields(p, "hid", allowed))
		return 0;
	const field *product = find(p, "product");
	const field *temp = find(p, "temp");
	if (!product)
		return fail(p, "hid needs product=");
	if (!temp)
		return fail(p, "hid needs temp=");
	sim_hid_service service = sim_hid_service();
	// This page and usage stand when the line gives none.
	service.page = 0xff00;
	service.usage = 5;
	uint64_t number = 0, repeat = 1;
	if (product->quoted) {
		if (!check_product_name(p, product))
			return 0;
		service.product = SIM_PRODUCT_STRING;
	} else if (value_is(product, "none")) {
		service.product = SIM_PRODUCT_NONE;
	} else if (value_is(product, "number")) {
		service.product = SIM_PRODUCT_NUMBER;
	} else {
		return fail(p, "product must be a quoted string, none or number, not \"%s\"",
		            shown(product));
	}
	if (!parse_temperature(p, temp, &service))
		return 0;
	const field *f = find(p, "page");
	if (f && !parse_number(p, f, 0, 0xffffffffu, &number))
		return 0;
	if (f)
		service.page = static_cast<uint32_t>(number);
	f = find(p, "usage");
	if (f && !parse_number(p, f, 0, 0xffffffffu, &number))
		return 0;
	if (f)
		service.usage = static_cast<uint32_t>(number);
	f = find(p, "repeat");
	if (f && !parse_number(p, f, 1, SIM_MAX_SERVICES, &repeat))
		return 0;
	sim_profile *m = p->profile;
	// Checked before anything is stored, which also bounds the size that grow is asked for.
	if (m->service_count + repeat > SIM_MAX_SERVICES)
		return fail(p, "more than %u hid services", SIM_MAX_SERVICES);
	// The name goes into the pool once, and all repeated services refer to that same text.
	if (product->quoted && !keep_text(p, product, &service.name))
		return 0;
	// grow takes a void **, so it works on a copy of the pointer that is stored back only after
	// success.
	void *services = m->services;
	if (!grow(&services, &m->service_capacity, m->service_count + repeat, sizeof service))
		return fail(p, "out of memory");
	m->services = static_cast<sim_hid_service *>(services);
	for (uint64_t k = 0; k < repeat; ++k)
		m->services[m->service_count++] = service;
	return 1;
}

// Reads what a call on an SMC key does: ok, fail, short or result:N. The result is 0 for all but
// result:N, where N may be 0 to 255.
int parse_mode(parser *p, const field *f, int *mode, unsigned *result)
{
	*result = 0;
	if (value_is(f, "ok"))
		return *mode = SIM_MODE_OK, 1;
	if (value_is(f, "fail"))
		return *mode = SIM_MODE_FAIL, 1;
	if (value_is(f, "short"))
		return *mode = SIM_MODE_SHORT, 1;
	// More than 7 bytes are required, so "result:" with no number falls through to the message
	// that lists the choices.
	if (f->value_length > 7 && memcmp(f->value, "result:", 7) == 0) {
		// A copy of the field with its value moved past the prefix lets parse_number see only the
		// digits, "12" in result:12, and still name the right field in its errors.
		field number = *f;
		number.value += 7;
		number.value_length -= 7;
		uint64_t value = 0;
		if (!parse_number(p, &number, 0, 255, &value))
			return 0;
		*mode = SIM_MODE_RESULT;
		*result = static_cast<unsigned>(value);
		return 1;
	}
	return fail(p, "%.*s must be ok, fail, short or result:N, not \"%s\"",
	            static_cast<int>(f->name_length), reinterpret_cast<const char *>(f->name),
	            shown(f));
}

// Called only from parse_smc once it has found key=, so key cannot be null below.
int parse_smc_key(parser *p)
{
	static const char *const allowed[] = {"key",  "type", "bytes",  "size",
	                                      "info", "read", "listed", nullptr};
	if (!check_fields(p, "smc key=", allowed))
		return 0;
	const field *key = find(p, "key");
	const field *type = find(p, "type");
	const field *bytes = find(p, "bytes");
	if (!type)
		return fail(p, "smc key= needs type=");
	if (!bytes)
		return fail(p, "smc key= needs bytes=");
	if (key->value_length != 4)
		return fail(p, "key \"%s\" is not 4 bytes", shown(key));
	if (type->value_length != 4)
		return fail(p, "type \"%s\" is not 4 bytes", shown(type));
	sim_smc_key k;
	// Zeroing leaves the data past byte_count at 0, and the info and read modes and results at 0
	// when those fields are not given.
	memset(&k, 0, sizeof k);
	memcpy(k.code, key->value, 4);
	memcpy(k.type, type->value, 4);
	if (bytes->value_length % 2)
		return fail(p, "bytes= needs whole hex pairs");
	if (bytes->value_length > 64)
		return fail(p, "bytes= holds more than 32 bytes");
	// The length is even and at most 64 by now, so i + 1 stays inside the value and i / 2 inside
	// 32 bytes: "1a2b" stores 0x1a and then 0x2b.
	for (size_t i = 0; i < bytes->value_length; i += 2) {
		int high = hex_digit(bytes->value[i]), low = hex_digit(bytes->value[i + 1]);
		if (high < 0 || low < 0)
			return fail(p, "bad hex \"%s\" in bytes=", shown(bytes));
		k.bytes[i / 2] = static_cast<unsigned char>(high * 16 + low);
	}
	k.byte_count = static_cast<unsigned>(bytes->value_length / 2);
	// The reported size follows the data unless size= overrides it, and the two may then differ.
	k.size = k.byte_count;
	uint64_t size = 0;
	const field *f = find(p, "size");
	if (f && !parse_number(p, f, 0, 255, &size))
		return 0;
	if (f)
		k.size = static_cast<unsigned>(size);
	f = find(p, "info");
	if (f && !parse_mode(p, f, &k.info_mode, &k.info_result))
		return 0;
	f = find(p, "read");
	if (f && !parse_mode(p, f, &k.read_mode, &k.read_result))
		return 0;
	uint64_t listed = 1;
	f = find(p, "listed");
	if (f && !parse_number(p, f, 1, SIM_MAX_LISTED, &listed))
		return 0;
	k.listed = static_cast<unsigned>(listed);
	sim_profile *m = p->profile;
	// Codes must be unique: a second line for the same four bytes is refused even if everything
	// else on it differs.
	for (size_t i = 0; i < m->key_count; ++i)
		if (memcmp(m->keys[i].code, k.code, 4) == 0)
			return fail(p, "key \"%s\" listed twice", shown(key));
	void *keys = m->keys;
	if (!grow(&keys, &m->key_capacity, m->key_count + 1, sizeof k))
		return fail(p, "out of memory");
	m->keys = static_cast<sim_smc_key *>(keys);
	m->keys[m->key_count++] = k;
	// The listing can be longer than the key table: a key with listed=3 is stored once but adds 3
	// here.
	m->listing_length += k.listed;
	return 1;
}

int parse_smc(parser *p)
{
	// The presence of key= decides which form the line has. A line with both key= and service= is
	// therefore refused by parse_smc_key as having an unknown field.
	if (find(p, "key"))
		return parse_smc_key(p);
	static const char *const allowed[] = {"service", nullptr};
	if (!check_fields(p, "smc service=", allowed))
		return 0;
	const field *service = find(p, "service");
	if (!service)
		return fail(p, "smc needs service= or key=");
	sim_profile *m = p->profile;
	if (p->smc_service_given)
		return fail(p, "smc service= given twice");
	if (value_is(service, "present")) {
		m->smc_service = SIM_SMC_PRESENT;
	} else if (value_is(service, "absent")) {
		m->smc_service = SIM_SMC_ABSENT;
	} else if (value_is(service, "refused")) {
		m->smc_service = SIM_SMC_REFUSED;
	} else {
		return fail(p, "service must be present, absent or refused, not \"%s\"",
		            shown(service));
	}
	p->smc_service_given = 1;
	return 1;
}

/* What the HID client's list of services is when no service matches: an
 * empty array or NULL, both of which a Mac may give. */
int parse_services(parser *p)
{
	static const char *const allowed[] = {"empty", nullptr};
	if (!check_fields(p, "services", allowed))
		return 0;
	const field *empty = find(p, "empty");
	if (!empty)
		return fail(p, "services needs empty=");
	if (p->services_given)
		return fail(p, "services given twice");
	if (value_is(empty, "array"))
		p->profile->services_empty = SIM_EMPTY_ARRAY;
	else if (value_is(empty, "null"))
		p->profile->services_empty = SIM_EMPTY_NULL;
	else
		return fail(p, "empty must be array or null, not \"%s\"", shown(empty));
	p->services_given = 1;
	return 1;
}

/* The machine's identity, for sysctlbyname: zero-terminated strings there,
 * so a zero byte cannot be part of one. */
int parse_mac(parser *p)
{
	static const char *const allowed[] = {"model", "version", "build", nullptr};
	if (!check_fields(p, "mac", allowed))
		return 0;
	if (p->mac_given)
		return fail(p, "mac given twice");
	p->mac_given = 1;
	sim_profile *m = p->profile;
	// Paired by index with the names in allowed, so the order of the two lists and the count of 3
	// must change together. Fields that are missing stay as the profile had them.
	sim_text *texts[] = {&m->mac_model, &m->mac_version, &m->mac_build};
	for (size_t i = 0; i < 3; ++i) {
		const field *f = find(p, allowed[i]);
		if (!f)
			continue;
		// A quoted value can contain a zero byte through \x00, and the string would end there for
		// its reader.
		if (memchr(f->value, 0, f->value_length))
			return fail(p, "%s holds a zero byte", allowed[i]);
		if (!keep_text(p, f, texts[i]))
			return 0;
	}
	return 1;
}

/* Each fault word names a rule: the platform function whose calls fail (any
 * fallible call for call= and from=), and what the word's value says. */
enum fault_value { FAULT_VALUE_NONE, FAULT_VALUE_ARGUMENT, FAULT_VALUE_OCCURRENCE };

struct fault_word {
	const char *word;
	// The name of the function the rule applies to, or nullptr when it applies to any fallible
	// call.
	const char *function;
	int value;        /* fault_value */
	uint64_t highest; /* the largest occurrence */
	int onward;       /* the occurrence and every later call */
	int once;         /* at most one line with this word */
};

// The words call and from share a null function, so only onward tells their rules apart.
const fault_word FAULT_WORDS[] = {
	{"dlopen", "dlopen", FAULT_VALUE_NONE, 0, 0, 0},
	{"dlsym", "dlsym", FAULT_VALUE_ARGUMENT, 0, 0, 0},
	{"client", "IOHIDEventSystemClientCreate", FAULT_VALUE_NONE, 0, 0, 0},
	{"number", "CFNumberCreate", FAULT_VALUE_OCCURRENCE, 2, 0, 0},
	{"dictionary", "CFDictionaryCreate", FAULT_VALUE_NONE, 0, 0, 0},
	{"services", "IOHIDEventSystemClientCopyServices", FAULT_VALUE_NONE, 0, 0, 0},
	{"exchange", "IOConnectCallStructMethod", FAULT_VALUE_OCCURRENCE, UINT32_MAX, 0, 0},
	{"call", nullptr, FAULT_VALUE_OCCURRENCE, UINT32_MAX, 0, 0},
	{"from", nullptr, FAULT_VALUE_OCCURRENCE, UINT32_MAX, 1, 1},
};

/* The word's earlier line if it had one (with the same value, unless the
 * word is allowed once only). */
const fault_word *earlier_word(const sim_profile *m, const fault_word *word,
                               const sim_fault_rule *rule)
{
	for (size_t i = 0; i < m->fault_rule_count; ++i) {
		const sim_fault_rule *r = &m->fault_rules[i];
		// strcmp runs only when both names are set. Otherwise the pointers are compared, which
		// match only if both are null.
		int same_function = r->function && word->function
		                            ? strcmp(r->function, word->function) == 0
		                            : r->function == word->function;
		// The onward test keeps call=3 and from=3 from counting as the same rule.
		if (!same_function || r->onward != word->onward)
			continue;
		if (word->once)
			return word;
		// Words without an occurrence have 0 on both sides, so they pass on to the tests below.
		if (r->occurrence != rule->occurrence)
			continue;
		if (word->value != FAULT_VALUE_ARGUMENT)
			return word;
		if (r->argument.length == rule->argument.length &&
		    memcmp(m->pool + r->argument.offset, m->pool + rule->argument.offset,
		           rule->argument.length) == 0)
			return word;
	}
	return nullptr;
}

int parse_fault(parser *p)
{
	// The directive counts as a field, so 2 means exactly one item; fields[1] may be read only
	// after this.
	if (p->field_count != 2)
		return fail(p, "fault takes exactly one item");
	const field *f = &p->fields[1];
	const fault_word *word = nullptr;
	for (const fault_word &w : FAULT_WORDS)
		if (name_is(f, w.word))
			word = &w;
	if (!word)
		return fail(p, "unknown fault \"%.*s\"", static_cast<int>(f->name_length),
		            reinterpret_cast<const char *>(f->name));
	if (word->value == FAULT_VALUE_NONE && f->has_value)
		return fail(p, "fault %s takes no value", word->word);
	if (word->value != FAULT_VALUE_NONE && !f->has_value)
		return fail(p, "fault %s needs a value", word->word);
	sim_profile *m = p->profile;
	// No grow call stands behind fault_rules, so this limit is what bounds the append at the end.
	if (m->fault_rule_count == SIM_MAX_FAULT_RULES)
		return fail(p, "more than %d fault lines", SIM_MAX_FAULT_RULES);
	sim_fault_rule rule = sim_fault_rule();
	rule.function = word->function;
	rule.onward = word->onward;
	// Remembered because a dlsym argument enters the pool before earlier_word can compare it. If
	// the line turns out to be a repeat, the pool is cut back to this length.
	size_t pool_length = m->pool_length;
	if (word->value == FAULT_VALUE_OCCURRENCE &&
	    !parse_number(p, f, 1, word->highest, &rule.occurrence))
		return 0;
	if (word->value == FAULT_VALUE_ARGUMENT && !keep_text(p, f, &rule.argument))
		return 0;
	if (earlier_word(m, word, &rule)) {
		m->pool_length = pool_length;
		if (word->once)
			return fail(p, "fault %s= given twice", word->word);
		if (word->value == FAULT_VALUE_NONE)
			return fail(p, "fault %s given twice", word->word);
		if (word->value == FAULT_VALUE_ARGUMENT)
			return fail(p, "fault %s=\"%s\" given twice", word->word, shown(f));
		return fail(p, "fault %s=%llu given twice", word->word,
		            static_cast<unsigned long long>(rule.occurrence));
	}
	m->fault_rules[m->fault_rule_count++] = rule;
	return 1;
}

// Hands the line to the function for its first word. The line must have at least one field, which
// sim_profile_parse checks before calling.
int parse_directive(parser *p)
{
	const field *d = &p->fields[0];
	if (d->has_value)
		return fail(p, "a line starts with hid, services, smc, mac or fault, not \"%.*s=\"",
		            static_cast<int>(d->name_length),
		            reinterpret_cast<const char *>(d->name));
	if (name_is(d, "hid"))
		return parse_hid(p);
	if (name_is(d, "services"))
		return parse_services(p);
	if (name_is(d, "smc"))
		return parse_smc(p);
	if (name_is(d, "mac"))
		return parse_mac(p);
	if (name_is(d, "fault"))
		return parse_fault(p);
	// shown prints a field's value, so this copy presents the name as one and any unprintable
	// bytes in it come out escaped. The const_cast is only for the type; nothing writes through
	// it.
	field word = *d;
	word.value = const_cast<unsigned char *>(d->name);
	word.value_length = d->name_length;
	return fail(p, "unknown directive \"%s\"", shown(&word));
}

} /* namespace */

void sim_profile_free(sim_profile *profile)
{
	free(profile->pool);
	free(profile->services);
	free(profile->keys);
	// Clears the freed pointers along with the counts, so a second call passes only null to free.
	memset(profile, 0, sizeof *profile);
}

// Reads the text line by line: split_line cuts a line into fields, parse_directive checks them and
// adds to out. Returns 0 on success and 1 on failure, the reverse of the parse functions above.
// Anything out held before is overwritten without being freed; after success the caller owns its
// memory and releases it with sim_profile_free.
int sim_profile_parse(const char *name, const unsigned char *text, size_t length, sim_profile *out,
                      char *error, size_t error_size)
{
	memset(out, 0, sizeof *out);
	parser p;
	memset(&p, 0, sizeof p);
	p.file = name ? name : "(text)";
	p.error = error;
	p.error_size = error_size;
	p.profile = out;
	// Leaves an empty message when the read succeeds.
	if (error_size)
		error[0] = 0;
	if (length > SIM_MAX_PROFILE_BYTES) {
		/* Of the whole file, not of a line: the same words as a file read
		 * in part, which startup.cpp refuses before it is whole. */
		snprintf(error, error_size, "profile %s: larger than %u bytes", p.file,
		         SIM_MAX_PROFILE_BYTES);
		return 1;
	}
	size_t start = 0;
	while (start < length && !p.failed) {
		size_t end = start;
		while (end < length && text[end] != '\n')
			++end;
		++p.line;
		free(p.scratch);
		// The extra byte keeps an empty line from asking for zero bytes, for which malloc may
		// return null and look like a lack of memory.
		p.scratch = static_cast<unsigned char *>(malloc(end - start + 1));
		if (!p.scratch) {
			fail(&p, "out of memory");
			break;
		}
		if (split_line(&p, text + start, end - start) && p.field_count)
			parse_directive(&p);
		// Steps over the newline. A last line without one puts start past length, which also ends
		// the loop.
		start = end + 1;
	}
	free(p.scratch);
	// A failed read releases what earlier lines had stored, so the caller gets a zeroed profile
	// and never a partial one.
	if (p.failed) {
		sim_profile_free(out);
		return 1;
	}
	return 0;
}
