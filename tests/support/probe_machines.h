/* The simulated machines that the platform-call checks run
 * both probes on, failure paths included, with what each probe must do
 * there. */
#ifndef TESTS_SUPPORT_PROBE_MACHINES_H
#define TESTS_SUPPORT_PROBE_MACHINES_H

#include <ostream>
#include <string>
#include <vector>

#include "probe_run.h"

enum { UNKNOWN = -1 };

struct machine {
	std::string name;    /* also the name of the test case */
	std::string profile; /* profile text; unused for the built-in machine */
	bool builtin = false;

	/* hidthermal */
	bool hid_opens = true;    /* the sensor source opens (all five stages pass) */
	int hid_listed = UNKNOWN; /* services in the copied list */
	int hid_events = UNKNOWN; /* event copies the run must make */

	/* keythermal */
	bool smc_connects = true;    /* the service is found and opens */
	int smc_exchanges = UNKNOWN; /* IOConnectCallStructMethod calls the run must make */
};

/* Every machine, the built-in one first. */
const std::vector<machine> &machines();

/* A traced run of program on m in a clean environment, for the caller to
 * adjust before run_probe. */
probe_request request_on(const std::string &program, const machine &m);

/* How gtest names a machine in its messages. */
inline void PrintTo(const machine &m, std::ostream *out)
{
	*out << m.name;
}

#endif
