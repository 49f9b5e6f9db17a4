/* The capture's first and last lines: what wrote the profile and when, and
 * the lines the probes print on this machine, worked out from the readings
 * the profile holds, printed by the probes' own report code. */
#include <time.h>

#include "capture.h"
#include "smc_run.h"

void capture_heading(FILE *out)
{
	char when[32] = "an unknown time";
	time_t now = time(nullptr);
	struct tm utc;
	if (now != static_cast<time_t>(-1) && gmtime_r(&now, &utc) != nullptr)
		strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
	fprintf(out, "# thermalcapture %s, captured %s\n", THERMAL_VERSION, when);
}

static void account_hid(FILE *out, const hid_account *hid)
{
	fputs("# hidthermal prints: ", out);
	hid_print_report(out, &hid->stats, hid->status);
}

static void account_smc(FILE *out, const smc_account *smc)
{
	fputs("# keythermal prints: ", out);
	if (smc->status != nullptr)
		smc_print_failure(out, smc->status);
	else
		smc_print_result(out, &smc->gpu);
}

void capture_accounts(FILE *out, const hid_account *hid, const smc_account *smc)
{
	fputs("\n", out);
	account_hid(out, hid);
	account_smc(out, smc);
}
