/* Writes this machine, as hidthermal and keythermal see it, to standard
 * output as a machine profile for the simulator. */
#include <stdio.h>
#include <string.h>

#include "capture.h"
#include "output.h"

static const char USAGE[] =
	"usage: thermalcapture > FILE\n"
	"Writes this machine's temperature sensors and keys as a machine profile.\n";

static bool asks_for_help(const char *argument)
{
	return strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0;
}

int main(int argc, char **argv)
{
	if (argc == 2 && asks_for_help(argv[1])) {
		fputs(USAGE, stdout);
		return output_finish("thermalcapture", "the usage");
	}
	if (argc > 1) {
		/* The first argument it cannot take: after -h, any. */
		const char *bad = asks_for_help(argv[1]) ? argv[2] : argv[1];
		fprintf(stderr, "thermalcapture: unexpected argument \"%s\"\n", bad);
		fputs(USAGE, stderr);
		return 2;
	}
	capture_heading(stdout);
	fputs("# A machine profile written by thermalcapture: the HID temperature sensors and\n"
	      "# AppleSMC keys of this machine as hidthermal and keythermal read them. On\n"
	      "# Linux, THERMAL_SIM_PROFILE=FILE build/bin/hidthermal (or keythermal) replays\n"
	      "# it. The comment after a line says what the program makes of it.\n",
	      stdout);
	capture_machine(stdout);
	hid_account hid;
	capture_hid(stdout, &hid);
	smc_account smc;
	capture_smc(stdout, &smc);
	capture_accounts(stdout, &hid, &smc);

	return output_finish("thermalcapture", "the profile");
}
