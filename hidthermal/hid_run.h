#ifndef HIDTHERMAL_HID_RUN_H
#define HIDTHERMAL_HID_RUN_H

#include <stdio.h>

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
constexpr double HID_TEMP_MIN_C = 0.0;

/* One pass over the sensor source; writes the report line to out. */
void hid_run(FILE *out);

#endif
