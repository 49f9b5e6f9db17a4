#ifndef HIDTHERMAL_HID_RUN_H
#define HIDTHERMAL_HID_RUN_H

#include <stdio.h>

#include "sensor_class.h"
#include "temp_stat.h"

/* The most services one run visits: the first 512 listed. */
enum { HID_MAX_SERVICES = 512 };

/* What becomes of one reading of a classified sensor. */
enum hid_verdict {
	HID_ACCEPTED,
	HID_NO_EVENT,     /* the sensor gave no temperature event */
	HID_NOT_FINITE,   /* an infinity or a NaN */
	HID_OUT_OF_RANGE, /* below 0 or above TEMP_MAX_C */
};

/* The hottest accepted reading and the number accepted, of each class. */
struct hid_stats {
	temp_stat gpu_core;
	temp_stat gpu_hotspot;
	temp_stat soc;
};

/* The verdict on the reading t of a classified sensor, or on its lack of
 * one when has_event is false. */
hid_verdict hid_judge_reading(bool has_event, double t);

/* How many of the listed services a run visits. */
int hid_services_visited(long listed);

/* No reading accepted yet. */
void hid_stats_init(hid_stats *stats);
/* An accepted reading t of a sensor of class cls (not SENSOR_NONE). */
void hid_stats_add(hid_stats *stats, sensor_class cls, double t);
/* The status of a run that listed the sensors and accepted stats. */
const char *hid_stats_status(const hid_stats *stats);

/* One pass over the sensor source; writes the report line to out. */
void hid_run(FILE *out);

/* The report line of stats under status. */
void hid_print_report(FILE *out, const hid_stats *stats, const char *status);

#endif
