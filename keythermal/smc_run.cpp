/*
 * Turns one pass over the GPU keys into a single JSON line. smc_run opens the connection, and each
 * key it can read goes through smc_judge_reading, whose accepted temperatures collect in one
 * temp_stat. A failed open skips the scan and prints its own status. Otherwise the connection is
 * closed and the statistics choose between a maximum with its count and a null result.
 */
#include "smc_run.h"

#include "smc_decode.h"
#include "smc_keys.h"
#include "smc_source.h"
#include "smc_status.h"
#include "temp_stat.h"

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
static constexpr double SMC_TEMP_MIN_C = 10.0;

smc_verdict smc_judge_reading(const smc_key_reading *reading, double *celsius)
{
	if (!smc_decode_celsius(reading, celsius))
		return SMC_UNDECODED;
	// Must precede the range test: a NaN compares false with both bounds and would be accepted.
	if (!is_finite_reading(*celsius))
		return SMC_NOT_FINITE;
	// Both bounds are inclusive, so 10.0 passes and 9.99 does not.
	if (*celsius < SMC_TEMP_MIN_C || *celsius > TEMP_MAX_C)
		return SMC_OUT_OF_RANGE;
	return SMC_ACCEPTED;
}

/* The three lines without a temperature differ only in their token. */
void smc_print_failure(FILE *out, const char *status)
{
	fprintf(out, "{\"status\":\"%s\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n", status);
}

void smc_run(FILE *out)
{
	smc_connection connection = 0;
	smc_open_result opened = smc_open(&connection);
	if (opened == SMC_OPEN_NOT_FOUND) {
		smc_print_failure(out, SMC_STATUS_UNAVAILABLE);
		return;
	}
	if (opened == SMC_OPEN_REFUSED) {
		smc_print_failure(out, SMC_STATUS_ACCESS_UNAVAILABLE);
		return;
	}

	temp_stat gpu;
	temp_stat_init(&gpu);
	for (const char *const *key = gpu_smc_keys; *key != nullptr; key++) {
		smc_key_reading reading;
		if (!smc_read_key(connection, smc_key_code(*key), &reading))
			continue;
		double t;
		if (smc_judge_reading(&reading, &t) == SMC_ACCEPTED)
			temp_stat_add(&gpu, t);
	}
	smc_close(connection);
	smc_print_result(out, &gpu);
}

void smc_print_result(FILE *out, const temp_stat *gpu)
{
	if (gpu->accepted != 0)
		fprintf(out, "{\"status\":\"%s\",\"gpu_smc_c\":%.2f,\"gpu_sensor_count\":%u}\n",
		        SMC_STATUS_OK, gpu->max_c, gpu->accepted);
	else
		smc_print_failure(out, SMC_STATUS_NOT_EXPOSED);
}
