#ifndef TESTS_SUPPORT_OUTPUT_GRAMMAR_H
#define TESTS_SUPPORT_OUTPUT_GRAMMAR_H

/* A strict reader of the two programs' report lines, for the end-to-end
 * tests, the fuzzers and scripts. It accepts only what a correct run can
 * print: the exact key order and number forms, a status from the program's
 * own token table, and values that agree with each other. */

#include <stddef.h>

struct hid_report {
	bool core_set, hotspot_set, soc_set; /* false where the line has null */
	double core_c, hotspot_c, soc_c;
	long gpu_sensors, soc_sensors;
	char status[64];
};

struct smc_report {
	bool temp_set;
	double gpu_smc_c;
	long gpu_sensor_count;
	char status[64];
};

/* nullptr when text (the program's whole stdout) is exactly one valid line,
 * with *out filled in (out may be nullptr); otherwise a short description of
 * the first thing found wrong, and *out is unspecified. */
const char *parse_hid_output(const char *text, size_t size, hid_report *out);
const char *parse_smc_output(const char *text, size_t size, smc_report *out);

/* The status tokens the reader accepts from each program, in the program's
 * own order; *count is set to their number. */
const char *const *hid_status_tokens(size_t *count);
const char *const *smc_status_tokens(size_t *count);

#endif
