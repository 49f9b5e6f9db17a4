#include "temp_json.h"

#include "temp_stat.h"

/* A file of its own: hidthermal prints a class that may be unset, while
 * keythermal prints a temperature only when it has one, and links none of
 * this. */
void print_temp_value(FILE *out, double max_c)
{
	if (is_finite_reading(max_c))
		fprintf(out, "%.2f", max_c);
	else
		fputs("null", out);
}
