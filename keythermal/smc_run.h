#ifndef KEYTHERMAL_SMC_RUN_H
#define KEYTHERMAL_SMC_RUN_H

#include <stdio.h>

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
constexpr double SMC_TEMP_MIN_C = 10.0;

/* One scan of the GPU keys; writes the report line to out. */
void smc_run(FILE *out);

#endif
