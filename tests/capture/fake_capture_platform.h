#ifndef TESTS_CAPTURE_FAKE_CAPTURE_PLATFORM_H
#define TESTS_CAPTURE_FAKE_CAPTURE_PLATFORM_H

#include <stdint.h>

#include <map>
#include <string>

#include "smc_exchange.h"

/* The AppleSMC exchange and sysctlbyname beneath the capture's own source,
 * as a test scripts them: what a Mac can answer and the simulated machine
 * cannot, such as a failed call's code other than kIOReturnError, or an
 * identity that cannot be read. */
struct fake_capture_platform {
	/* Each key's replies, by key code; a key not here is one the
	 * controller does not know. */
	std::map<uint32_t, smc_key_replies> keys;
	/* Each identity, by sysctl name: its value, or the errno of its read. */
	std::map<std::string, std::string> values;
	std::map<std::string, int> errors;
};

extern fake_capture_platform *the_fake_platform;

#endif
