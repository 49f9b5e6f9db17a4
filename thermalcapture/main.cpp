/* Writes this machine, as hidthermal and keythermal see it, to standard
 * output as a machine profile for the simulator. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "capture.h"

int main(int argc, char **)
{
	if (argc > 1) {
		fputs("usage: thermalcapture > FILE\n"
		      "Writes this machine's temperature sensors and keys as a machine profile.\n",
		      stderr);
		return 2;
	}
	fputs("# A machine profile written by thermalcapture: the HID temperature sensors and\n"
	      "# AppleSMC keys of this machine as hidthermal and keythermal read them. On\n"
	      "# Linux, THERMAL_SIM_PROFILE=FILE build/bin/hidthermal (or keythermal) replays\n"
	      "# it. The comment after a line says what the program makes of it.\n",
	      stdout);
	capture_machine(stdout);
	capture_hid(stdout);
	capture_smc(stdout);

	int flushed = fflush(stdout);
	int error = errno;
	if (flushed != 0 || ferror(stdout)) {
		fprintf(stderr, "thermalcapture: cannot write the profile to standard output: %s\n",
		        flushed != 0 ? strerror(error) : "a write failed");
		return 1;
	}
	return 0;
}
