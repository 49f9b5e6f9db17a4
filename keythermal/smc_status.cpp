/*
 * Holds the report's status texts; the included declarations give these const arrays external
 * linkage.
 */
#include "smc_status.h"

const char SMC_STATUS_UNAVAILABLE[] = "apple_smc_unavailable";
const char SMC_STATUS_ACCESS_UNAVAILABLE[] = "apple_smc_access_unavailable";
const char SMC_STATUS_OK[] = "ok";
const char SMC_STATUS_NOT_EXPOSED[] = "gpu_smc_not_exposed";
