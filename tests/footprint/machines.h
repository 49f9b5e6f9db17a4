// The simulated machines the footprint checks run both programs on, with
// what each program must do there.
#ifndef FOOTPRINT_MACHINES_H
#define FOOTPRINT_MACHINES_H

#include <string>
#include <vector>

enum { UNKNOWN = -1 };

struct machine {
	std::string name;
	std::string profile; // profile text; empty for the built-in default machine
	bool builtin = false;

	// hidthermal
	bool hid_opens = true;   // the sensor source opens (all five stages pass)
	int hid_listed = UNKNOWN; // services in the copied list
	int hid_events = UNKNOWN; // event copies the run must make

	// keythermal
	bool smc_connects = true;     // the service is found and opens
	int smc_exchanges = UNKNOWN;  // IOConnectCallStructMethod calls the run must make
};

// Every machine, failure paths included.
const std::vector<machine> &machines();

// The 46 GPU keys every run asks for, in the probe's order.
const std::vector<std::string> &gpu_keys();

#endif
