#ifndef COMMON_TEMP_JSON_H
#define COMMON_TEMP_JSON_H

#include <stdio.h>

/* Prints max_c as a JSON value: "%.2f" when set, "null" when not. */
void print_temp_value(FILE *out, double max_c);

#endif
