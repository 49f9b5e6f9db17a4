#include "number_text.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "double_bits.h"

void shortest_decimal(double value, char *text, size_t size)
{
	/* The simulator links this file too: no <math.h>, whose inline
	 * functions an unoptimised build would export from it. */
	uint64_t magnitude = bits_of(value) & 0x7FFFFFFFFFFFFFFFu;
	if (magnitude > 0x7FF0000000000000u) {
		snprintf(text, size, "nan");
		return;
	}
	if (magnitude == 0x7FF0000000000000u) {
		snprintf(text, size, value < 0 ? "-inf" : "inf");
		return;
	}
	/* 17 significant digits always read back; fewer often do. */
	int digits = 1;
	for (; digits < 17; ++digits) {
		snprintf(text, size, "%.*e", digits - 1, value);
		if (bits_of(strtod(text, nullptr)) == bits_of(value))
			break;
	}
	snprintf(text, size, "%.*e", digits - 1, value);
	int exponent = static_cast<int>(strtol(strchr(text, 'e') + 1, nullptr, 10));
	if (exponent < -4 || exponent >= 16)
		return;
	/* In full: as many digits as the integer part needs, if more than the
	 * fewest (each is exact there), and %g drops a point with nothing
	 * after it. */
	snprintf(text, size, "%.*g", exponent >= digits ? exponent + 1 : digits, value);
}
