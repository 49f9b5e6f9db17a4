#ifndef HIDTHERMAL_HID_RUN_H
#define HIDTHERMAL_HID_RUN_H

#include <stdio.h>

#include "temp_stat.h"

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
constexpr double HID_TEMP_MIN_C = 0.0;

/* The hottest accepted reading and the number accepted, of each class. */
struct hid_stats {
	temp_stat gpu_core;
	temp_stat gpu_hotspot;
	temp_stat soc;
};

/* One pass over the sensor source; writes the report line to out. */
void hid_run(FILE *out);

/* The report line of stats under status. */
void hid_print_report(FILE *out, const hid_stats *stats, const char *status);

#endif
