#ifndef KEYTHERMAL_SMC_RUN_H
#define KEYTHERMAL_SMC_RUN_H

#include <stdio.h>

#include "temp_stat.h"

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
constexpr double SMC_TEMP_MIN_C = 10.0;

/* One scan of the GPU keys; writes the report line to out. */
void smc_run(FILE *out);

/* The report line of a run that read no key: the stage that failed. */
void smc_print_failure(FILE *out, const char *status);
/* The report line of a scan whose accepted readings are in gpu. */
void smc_print_result(FILE *out, const temp_stat *gpu);

#endif
