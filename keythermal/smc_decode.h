#ifndef KEYTHERMAL_SMC_DECODE_H
#define KEYTHERMAL_SMC_DECODE_H

#include "smc_source.h"

constexpr uint32_t SMC_TYPE_FLT = 0x666C7420;  /* "flt " */
constexpr uint32_t SMC_TYPE_SP78 = 0x73703738; /* "sp78" */

/* The reading in degrees Celsius; false for a size and type it does not know. */
bool smc_decode_celsius(const smc_key_reading *reading, double *celsius);

#endif
