/* The key source of a machine without the platform: there is no AppleSMC
 * service to open. */
#include "smc_source.h"

smc_open_result smc_open(smc_connection *)
{
	return SMC_OPEN_NOT_FOUND;
}

bool smc_read_key(smc_connection, uint32_t, smc_key_reading *)
{
	return false;
}

void smc_close(smc_connection)
{
}
