/*
 * Writes values straight to the stream as profile text, quoting or escaping bytes that could break
 * a line, and leaves stream errors for the caller to check.
 */
#include "profile_text.h"

#include <string.h>

#include "number_text.h"

static bool printable(unsigned char c)
{
	return c >= 0x20 && c < 0x7F;
}

void profile_quoted(FILE *out, const char *bytes, size_t length)
{
	putc('"', out);
	for (size_t i = 0; i < length; i++) {
		// Unsigned, so byte 0xE9 prints as \xe9; a negative char would widen to \xffffffe9.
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
		// A key such as #KEY is therefore quoted, as a bare # could begin a comment.
		bare = printable(c) && c != ' ' && c != '"' && c != '#' && c != '\\';
	}
	if (bare)
		fwrite(bytes, 1, length, out);
	else
		profile_quoted(out, bytes, length);
}

void profile_number(FILE *out, double value)
{
	char text[32];
	shortest_decimal(value, text, sizeof text);
	// Below, 45 gains .0, while inf and nan match on their n and stay unchanged.
	fputs(text, out);
	/* A number the profile reads as a double has a point or an exponent. */
	if (strpbrk(text, ".ein") == nullptr)
		fputs(".0", out);
}

void profile_hex(FILE *out, const uint8_t *bytes, size_t length)
{
	if (length == 0)
		fputs("\"\"", out);
	for (size_t i = 0; i < length; i++)
		fprintf(out, "%02x", bytes[i]);
}
