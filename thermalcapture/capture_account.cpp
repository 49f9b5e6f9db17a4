/* The capture's first and last lines: what wrote the profile and when, and
 * the lines the probes print on this machine, worked out from the readings
 * the profile holds, in the probes' own formats (hid_run.cpp, smc_run.cpp). */
#include <time.h>

#include "capture.h"
#include "hid_status.h"
#include "smc_status.h"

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
	fputs("# hidthermal prints: {\"gpu_core_c\":", out);
	print_temp_value(out, hid->gpu_core.max_c);
	fputs(",\"gpu_hotspot_c\":", out);
	print_temp_value(out, hid->gpu_hotspot.max_c);
	fputs(",\"soc_c\":", out);
	print_temp_value(out, hid->soc.max_c);
	fprintf(out, ",\"gpu_sensors\":%d,\"soc_sensors\":%d,\"status\":\"%s\"}\n",
	        static_cast<int>(hid->gpu_core.accepted + hid->gpu_hotspot.accepted),
	        static_cast<int>(hid->soc.accepted), hid->status);
}

static void account_smc(FILE *out, const smc_account *smc)
{
	fputs("# keythermal prints: ", out);
	if (smc->status == nullptr && smc->gpu.accepted != 0) {
		fprintf(out, "{\"status\":\"%s\",\"gpu_smc_c\":%.2f,\"gpu_sensor_count\":%u}\n",
		        SMC_STATUS_OK, smc->gpu.max_c, smc->gpu.accepted);
		return;
	}
	fprintf(out, "{\"status\":\"%s\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n",
	        smc->status != nullptr ? smc->status : SMC_STATUS_NOT_EXPOSED);
}

void capture_accounts(FILE *out, const hid_account *hid, const smc_account *smc)
{
	fputs("\n", out);
	account_hid(out, hid);
	account_smc(out, smc);
}
