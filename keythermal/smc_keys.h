#ifndef KEYTHERMAL_SMC_KEYS_H
#define KEYTHERMAL_SMC_KEYS_H

#include <stdint.h>

enum { GPU_SMC_KEY_COUNT = 46 };

/* The GPU temperature keys, in scan order, followed by a null entry. */
extern const char *const gpu_smc_keys[GPU_SMC_KEY_COUNT + 1];

/* Packs four characters into a key or type code, the first character in
 * the most significant byte. */
uint32_t smc_key_code(const char *name);

#endif
