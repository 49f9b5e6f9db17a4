#ifndef COMMON_TEMP_STAT_H
#define COMMON_TEMP_STAT_H

#include <stdint.h>

/* Readings above this are never accepted, by either program. */
constexpr double TEMP_MAX_C = 115.0;

/* The bit pattern of max_c while no reading has been accepted: a quiet NaN. */
constexpr uint64_t TEMP_UNSET_BITS = 0x7FF8000000000000u;

/* The running result for one class of sensors or keys, in degrees Celsius. */
struct temp_stat {
	double max_c;
	uint32_t accepted;
};

void temp_stat_init(temp_stat *stat);
bool is_finite_reading(double celsius);
/* Folds in a reading that has already passed its program's acceptance test. */
void temp_stat_add(temp_stat *stat, double celsius);

#endif
