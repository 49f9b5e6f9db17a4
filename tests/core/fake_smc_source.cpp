/*
 * Answers key reads from the map in the_fake_smc, which a test sets first, along with its out. A
 * successful open gives a fixed handle, and reads work only with that handle and until it is
 * closed.
 */
#include "fake_smc_source.h"

#include <string.h>

fake_smc *the_fake_smc;

smc_key_reading make_reading(uint32_t type, uint32_t size, std::vector<uint8_t> bytes)
{
	smc_key_reading r;
	memset(&r, 0, sizeof r);
	r.data_type = type;
	r.data_size = size;
	/* An empty vector's data() may be null, which memcpy must not get. */
	if (!bytes.empty())
		memcpy(r.data_bytes, bytes.data(), bytes.size());
	return r;
}

smc_open_result smc_open(smc_connection *connection)
{
	the_fake_smc->opens++;
	if (the_fake_smc->open_result == SMC_OPEN_OK)
		*connection = 0x2b07;
	return the_fake_smc->open_result;
}

bool smc_read_key(smc_connection connection, uint32_t key_code, smc_key_reading *reading)
{
	fake_smc *f = the_fake_smc;
	if (connection != 0x2b07 || f->closes != 0)
		return false;
	// Logged before the lookup, so keys that are not in the map appear in reads too.
	f->reads.push_back(key_code);
	auto it = f->keys.find(key_code);
	if (it == f->keys.end())
		return false;
	*reading = it->second;
	return true;
}

void smc_close(smc_connection connection)
{
	if (connection == 0x2b07)
		the_fake_smc->closes++;
	the_fake_smc->written_at_close = the_fake_smc->out->written();
}
