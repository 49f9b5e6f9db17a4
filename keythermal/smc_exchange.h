#ifndef KEYTHERMAL_SMC_EXCHANGE_H
#define KEYTHERMAL_SMC_EXCHANGE_H

#include <stddef.h>
#include <stdint.h>

#include "smc_source.h"

/* The size of the key-data message, and of a complete reply. */
enum { SMC_KEY_DATA_SIZE = 80 };

/* The controller's commands. */
enum {
	SMC_CMD_READ_BYTES = 5,
	SMC_CMD_KEY_AT_INDEX = 8,
	SMC_CMD_KEY_INFO = 9,
};

/* The fields a caller sets in the 80-byte key-data message; the rest is zero. */
struct smc_request {
	uint32_t key_code;
	uint8_t command;
	uint32_t data_size;
	uint32_t key_index; /* for SMC_CMD_KEY_AT_INDEX */
};

/* One exchange as it came back, whatever came back. */
struct smc_reply {
	int32_t return_code; /* of the call; 0 when it succeeded */
	size_t reply_size;   /* the reply size the call left; 80 when complete */
	uint8_t result_code; /* the controller's; 0 when it succeeded */
	uint32_t key_code;
	uint32_t data_size;
	uint32_t data_type;
	uint8_t data_bytes[SMC_DATA_BYTES_SIZE];
};

/* The replies one key read rests on. The read is sent only when the key
 * information came back good with a size of 1 to SMC_DATA_BYTES_SIZE. */
struct smc_key_replies {
	smc_reply info;
	bool read_sent;
	smc_reply read;
};

/* Sends one message and fills reply from the reply buffer, which starts zeroed. */
void smc_exchange(smc_connection connection, const smc_request *request, smc_reply *reply);
/* A complete reply that reports success. */
bool smc_reply_good(const smc_reply *reply);
/* Reads a key as keythermal does: true, with the reading filled, when both
 * replies are good. */
bool smc_query_key(smc_connection connection, uint32_t key_code, smc_key_replies *replies,
                   smc_key_reading *reading);

#endif
