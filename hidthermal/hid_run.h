#ifndef HIDTHERMAL_HID_RUN_H
#define HIDTHERMAL_HID_RUN_H

#include <stdio.h>

/* One pass over the sensor source; writes the report line to out. */
void hid_run(FILE *out);

#endif
