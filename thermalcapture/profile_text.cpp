#include "profile_text.h"

#include <string.h>

#include "number_text.h"
#include "quoted_text.h"

void profile_quoted(FILE *out, const char *bytes, size_t length)
{
	putc('"', out);
	for (size_t i = 0; i < length; i++) {
		char text[QUOTED_BYTE_MAX];
		size_t n = quoted_byte(static_cast<unsigned char>(bytes[i]), text);
		fwrite(text, 1, n, out);
	}
	putc('"', out);
}

/* A bare word holds only bytes that stand for themselves in quotes, and
 * neither the blank that ends it nor the # that starts a comment. */
void profile_word(FILE *out, const char *bytes, size_t length)
{
	bool bare = length > 0;
	for (size_t i = 0; i < length && bare; i++) {
		char text[QUOTED_BYTE_MAX];
		bare = quoted_byte(static_cast<unsigned char>(bytes[i]), text) == 1 &&
		       bytes[i] != ' ' && bytes[i] != '#';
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
