/* The key source on the platform: the AppleSMC user client, read with the
 * 80-byte key-data message. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <IOKit/IOKitLib.h>
#include <mach/mach.h>

#include "smc_source.h"

enum {
	SMC_METHOD_INDEX = 2,
	SMC_KEY_DATA_SIZE = 80,
	SMC_CMD_READ_BYTES = 5,
	SMC_CMD_KEY_INFO = 9,
};

/* The key-data message, sent and received, in native byte order. */
#pragma pack(push, 1)
struct smc_key_data {
	uint32_t key_code;
	uint8_t reserved_4[24];
	uint32_t data_size;
	uint32_t data_type;
	uint32_t reserved_36;
	uint8_t result_code;
	uint8_t reserved_41;
	uint8_t command_code;
	uint8_t reserved_43[5];
	uint8_t data_bytes[SMC_DATA_BYTES_SIZE];
};
#pragma pack(pop)

static_assert(sizeof(smc_key_data) == SMC_KEY_DATA_SIZE, "the message is 80 bytes");
static_assert(offsetof(smc_key_data, key_code) == 0, "key_code at 0");
static_assert(offsetof(smc_key_data, reserved_4) == 4, "reserved at 4");
static_assert(offsetof(smc_key_data, data_size) == 28, "data_size at 28");
static_assert(offsetof(smc_key_data, data_type) == 32, "data_type at 32");
static_assert(offsetof(smc_key_data, reserved_36) == 36, "reserved at 36");
static_assert(offsetof(smc_key_data, result_code) == 40, "result_code at 40");
static_assert(offsetof(smc_key_data, reserved_41) == 41, "reserved at 41");
static_assert(offsetof(smc_key_data, command_code) == 42, "command_code at 42");
static_assert(offsetof(smc_key_data, reserved_43) == 43, "reserved at 43");
static_assert(offsetof(smc_key_data, data_bytes) == 48, "data_bytes at 48");

smc_open_result smc_open(smc_connection *connection)
{
	/* The lookup consumes the matching dictionary. */
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	if (service == 0)
		return SMC_OPEN_NOT_FOUND;

	io_connect_t handle = 0;
	kern_return_t opened = IOServiceOpen(service, mach_task_self_, 0, &handle);
	IOObjectRelease(service);
	if (opened != 0)
		return SMC_OPEN_REFUSED;
	*connection = handle;
	return SMC_OPEN_OK;
}

/* One exchange; true only for a complete reply that reports success. */
static bool smc_call(smc_connection connection, const smc_key_data *message,
                     smc_key_data *reply)
{
	memset(reply, 0, sizeof *reply);
	size_t reply_size = SMC_KEY_DATA_SIZE;
	kern_return_t result = IOConnectCallStructMethod(connection, SMC_METHOD_INDEX, message,
	                                                 SMC_KEY_DATA_SIZE, reply, &reply_size);
	return result == 0 && reply_size == SMC_KEY_DATA_SIZE && reply->result_code == 0;
}

bool smc_read_key(smc_connection connection, uint32_t key_code, smc_key_reading *reading)
{
	smc_key_data message;
	smc_key_data reply;

	memset(&message, 0, sizeof message);
	message.key_code = key_code;
	message.command_code = SMC_CMD_KEY_INFO;
	if (!smc_call(connection, &message, &reply))
		return false;
	uint32_t size = reply.data_size;
	uint32_t type = reply.data_type;
	if (size < 1 || size > SMC_DATA_BYTES_SIZE)
		return false;

	memset(&message, 0, sizeof message);
	message.key_code = key_code;
	message.command_code = SMC_CMD_READ_BYTES;
	message.data_size = size;
	if (!smc_call(connection, &message, &reply))
		return false;

	reading->data_size = size;
	reading->data_type = type;
	memcpy(reading->data_bytes, reply.data_bytes, SMC_DATA_BYTES_SIZE);
	return true;
}

void smc_close(smc_connection connection)
{
	IOServiceClose(connection);
}
