#include "temp_stat.h"

#include <string.h>

#include "double_bits.h"

void temp_stat_init(temp_stat *stat)
{
	uint64_t bits = TEMP_UNSET_BITS;
	memcpy(&stat->max_c, &bits, sizeof stat->max_c);
	stat->accepted = 0;
}

bool is_finite_reading(double celsius)
{
	// With the sign bit cleared, infinities and NaNs lie above this pattern.
	return (bits_of(celsius) & 0x7FFFFFFFFFFFFFFFu) <= 0x7FEFFFFFFFFFFFFFu;
}

void temp_stat_add(temp_stat *stat, double celsius)
{
	// Comparing with NaN is false, so the second test admits the first reading.
	if (celsius > stat->max_c || !is_finite_reading(stat->max_c))
		stat->max_c = celsius;
	stat->accepted++;
}
