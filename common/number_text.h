#ifndef COMMON_NUMBER_TEXT_H
#define COMMON_NUMBER_TEXT_H

#include <stddef.h>

/* Numbers as the capture and the simulator's trace write them; the probes
 * print theirs with "%.2f" (temp_json.h). */

/* Writes into text (size bytes; 32 hold any value) the fewest significant
 * digits that read back to the same bits: in full from 1e-4 up to 1e16 (70,
 * not 7e+01), with an exponent beyond (1e+16, 5e-324), as Python's repr
 * does; nan, inf or -inf for the rest. */
void shortest_decimal(double value, char *text, size_t size);

#endif
