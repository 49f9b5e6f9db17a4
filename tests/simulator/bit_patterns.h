/* A fixed sequence of 64-bit patterns (xorshift), for the simulator tests
 * over many values. */
#ifndef THERMAL_TESTS_BIT_PATTERNS_H
#define THERMAL_TESTS_BIT_PATTERNS_H

#include <stdint.h>

inline uint64_t next_pattern(uint64_t *state)
{
	*state ^= *state << 13;
	*state ^= *state >> 7;
	*state ^= *state << 17;
	return *state;
}

#endif
