#ifndef COMMON_NUMBER_TEXT_H
#define COMMON_NUMBER_TEXT_H

#include <stddef.h>
#include <stdint.h>

/* Numbers as the programs, the capture and the simulator's trace write
 * them. */

/* The bit pattern of value. */
uint64_t bits_of(double value);

/* Writes into text (size bytes; 32 hold any value) the fewest significant
 * digits that read back to the same bits: in full from 1e-4 up to 1e16 (70,
 * not 7e+01), with an exponent beyond (1e+16, 5e-324), as Python's repr
 * does; nan, inf or -inf for the rest. */
void shortest_decimal(double value, char *text, size_t size);

#endif
