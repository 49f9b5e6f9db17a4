#ifndef COMMON_DOUBLE_BITS_H
#define COMMON_DOUBLE_BITS_H

#include <stdint.h>
#include <string.h>

/* The bit pattern of value. Internal to each file that includes it: the
 * probes' finite test and the number text share the rule without a probe
 * linking the number text, and nothing is exported or defined weak. */
static inline uint64_t bits_of(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof bits);
	return bits;
}

/* The double whose bit pattern is bits: how the tests name the NaNs and
 * edges that no literal spells. */
static inline double from_bits(uint64_t bits)
{
	double value;
	memcpy(&value, &bits, sizeof value);
	return value;
}

#endif
