#ifndef KEYTHERMAL_SMC_SOURCE_H
#define KEYTHERMAL_SMC_SOURCE_H

#include <stdint.h>

/* The largest value a key can hold, in bytes. */
enum { SMC_DATA_BYTES_SIZE = 32 };

/* The user-client connection to the controller; 0 until opened. */
typedef uint32_t smc_connection;

enum smc_open_result {
	SMC_OPEN_OK,
	SMC_OPEN_NOT_FOUND, /* no AppleSMC service */
	SMC_OPEN_REFUSED,   /* the service refused the connection */
};

/* One key's value as the controller returned it. */
struct smc_key_reading {
	uint32_t data_size; /* 1 to 32 */
	uint32_t data_type; /* four characters, first in the most significant byte */
	uint8_t data_bytes[SMC_DATA_BYTES_SIZE];
};

/* On SMC_OPEN_OK *connection is open; otherwise nothing is held. */
smc_open_result smc_open(smc_connection *connection);
/* False when the key cannot be read. */
bool smc_read_key(smc_connection connection, uint32_t key_code, smc_key_reading *reading);
void smc_close(smc_connection connection);

#endif
