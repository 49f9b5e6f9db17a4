#ifndef THERMALCAPTURE_CAPTURE_H
#define THERMALCAPTURE_CAPTURE_H

#include <stdio.h>

/* The parts of the machine profile, each written to out as profile lines
 * and comments. */
void capture_machine(FILE *out);
void capture_hid(FILE *out);
void capture_smc(FILE *out);

#endif
