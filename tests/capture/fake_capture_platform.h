#ifndef TESTS_CAPTURE_FAKE_CAPTURE_PLATFORM_H
#define TESTS_CAPTURE_FAKE_CAPTURE_PLATFORM_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "hid_product_whole.h"
#include "smc_exchange.h"

/* One HID service: its Product as hidthermal reads it (seen) and read whole,
 * and its temperature. */
struct fake_hid_service {
	bool has_product;
	hid_product seen;
	std::string seen_name;
	hid_whole_product whole;
	std::string whole_bytes;
	bool has_temperature;
	double celsius;
};

/* The type id the fake gives a number. */
enum { FAKE_NUMBER_TYPE_ID = 22 };

/* The AppleSMC exchange and sysctlbyname beneath the capture's own source,
 * as a test scripts them: what a Mac can answer and the simulated machine
 * cannot, such as a failed call's code other than kIOReturnError, an
 * identity that cannot be read, or a Product that is neither a name nor a
 * number. */
struct fake_capture_platform {
	std::vector<fake_hid_service> services; /* in the order listed */
	size_t current = 0;                     /* the service the last product read took */
	/* Each key's replies, by key code; a key not here is one the
	 * controller does not know. */
	std::map<uint32_t, smc_key_replies> keys;
	/* The key at each index, for the listing by index; past the last, the
	 * controller's result for a key it does not know. */
	std::vector<uint32_t> listed;
	/* Each identity, by sysctl name: its value, or the errno of its read. */
	std::map<std::string, std::string> values;
	std::map<std::string, int> errors;
};

extern fake_capture_platform *the_fake_platform;

#endif
