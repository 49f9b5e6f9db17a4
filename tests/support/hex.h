/* Bytes as the trace and the machine profiles write them: two lower-case
 * hex digits each, nothing between. */
#ifndef TESTS_SUPPORT_HEX_H
#define TESTS_SUPPORT_HEX_H

#include <stddef.h>
#include <stdio.h>

#include <string>

inline std::string hex_digits(const unsigned char *bytes, size_t n)
{
	std::string text;
	char pair[3];
	for (size_t i = 0; i < n; i++) {
		snprintf(pair, sizeof pair, "%02x", bytes[i]);
		text += pair;
	}
	return text;
}

#endif
