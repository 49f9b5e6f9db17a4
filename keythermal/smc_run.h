#ifndef KEYTHERMAL_SMC_RUN_H
#define KEYTHERMAL_SMC_RUN_H

#include <stdio.h>

/* One scan of the GPU keys; writes the report line to out. */
void smc_run(FILE *out);

#endif
