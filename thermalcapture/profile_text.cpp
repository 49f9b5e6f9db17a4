#include "profile_text.h"

#include <stdlib.h>
#include <string.h>

#include "temp_stat.h"

static bool printable(unsigned char c)
{
	return c >= 0x20 && c < 0x7F;
}

void profile_quoted(FILE *out, const char *bytes, size_t length)
{
	putc('"', out);
	for (size_t i = 0; i < length; i++) {
		unsigned char c = static_cast<unsigned char>(bytes[i]);
		if (c == '"' || c == '\\')
			fprintf(out, "\\%c", c);
		else if (printable(c))
			putc(c, out);
		else
			fprintf(out, "\\x%02x", c);
	}
	putc('"', out);
}

void profile_word(FILE *out, const char *bytes, size_t length)
{
	bool bare = length > 0;
	for (size_t i = 0; i < length && bare; i++) {
		unsigned char c = static_cast<unsigned char>(bytes[i]);
		bare = printable(c) && c != ' ' && c != '"' && c != '#' && c != '\\';
	}
	if (bare)
		fwrite(bytes, 1, length, out);
	else
		profile_quoted(out, bytes, length);
}

static uint64_t bits_of(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof bits);
	return bits;
}

void profile_number(FILE *out, double value)
{
	if (value != value) {
		fputs("nan", out);
		return;
	}
	if (!is_finite_reading(value)) {
		fputs(value > 0 ? "inf" : "-inf", out);
		return;
	}
	/* 17 significant digits always read back; fewer often do. */
	char text[32];
	for (int digits = 1; digits <= 17; digits++) {
		snprintf(text, sizeof text, "%.*g", digits, value);
		if (bits_of(strtod(text, nullptr)) == bits_of(value))
			break;
	}
	/* 50 rather than 5e+01: more digits read back the same. */
	const char *exponent = strchr(text, 'e');
	long power = exponent != nullptr ? strtol(exponent + 1, nullptr, 10) : 0;
	if (power > 0 && power < 17)
		snprintf(text, sizeof text, "%.*g", static_cast<int>(power) + 1, value);
	fputs(text, out);
	if (strpbrk(text, ".e") == nullptr)
		fputs(".0", out);
}

void profile_hex(FILE *out, const uint8_t *bytes, size_t length)
{
	if (length == 0)
		fputs("\"\"", out);
	for (size_t i = 0; i < length; i++)
		fprintf(out, "%02x", bytes[i]);
}
