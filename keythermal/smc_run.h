#ifndef KEYTHERMAL_SMC_RUN_H
#define KEYTHERMAL_SMC_RUN_H

#include <stdio.h>

#include "smc_source.h"
#include "temp_stat.h"

/* What becomes of one key's reading. */
enum smc_verdict {
	SMC_ACCEPTED,
	SMC_UNDECODED,    /* a type or size that is not a temperature */
	SMC_NOT_FINITE,   /* an infinity or a NaN */
	SMC_OUT_OF_RANGE, /* below 10 or above TEMP_MAX_C */
};

/* The verdict on a key's reading; *celsius is its temperature unless the
 * verdict is SMC_UNDECODED. */
smc_verdict smc_judge_reading(const smc_key_reading *reading, double *celsius);

/* One scan of the GPU keys; writes the report line to out. */
void smc_run(FILE *out);

/* The report line of a run that read no key: the stage that failed. */
void smc_print_failure(FILE *out, const char *status);
/* The report line of a scan whose accepted readings are in gpu. */
void smc_print_result(FILE *out, const temp_stat *gpu);

#endif
