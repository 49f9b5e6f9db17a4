#ifndef TESTS_CORE_FAKE_SMC_SOURCE_H
#define TESTS_CORE_FAKE_SMC_SOURCE_H

#include <stdint.h>

#include <map>
#include <vector>

#include "captured_output.h"
#include "smc_source.h"

/* An in-memory key source for the entry's tests. It records what the entry
 * asked of it. */
struct fake_smc {
	smc_open_result open_result = SMC_OPEN_OK;
	std::map<uint32_t, smc_key_reading> keys;
	captured_output *out = nullptr;

	int opens = 0;
	int closes = 0;
	size_t written_at_close = 0;
	std::vector<uint32_t> reads;
};

extern fake_smc *the_fake_smc;

smc_key_reading make_reading(uint32_t type, uint32_t size, std::vector<uint8_t> bytes);

#endif
