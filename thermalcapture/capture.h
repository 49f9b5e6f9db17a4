#ifndef THERMALCAPTURE_CAPTURE_H
#define THERMALCAPTURE_CAPTURE_H

#include <stdio.h>

#include "hid_run.h"
#include "temp_stat.h"

/* What hidthermal folds from the readings the capture wrote. */
struct hid_account {
	const char *status;
	hid_stats stats;
};

/* What keythermal folds from the readings the capture wrote. */
struct smc_account {
	const char *status; /* nullptr while the service is open: the readings decide */
	temp_stat gpu;
};

/* The parts of the machine profile, each written to out as profile lines
 * and comments; the sources' parts fill in what their probe makes of the
 * readings. */
void capture_heading(FILE *out);
void capture_machine(FILE *out);
void capture_hid(FILE *out, hid_account *account);
void capture_smc(FILE *out, smc_account *account);
/* The two lines the probes print, as comments, by the probes' own report code. */
void capture_accounts(FILE *out, const hid_account *hid, const smc_account *smc);

#endif
