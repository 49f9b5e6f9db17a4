/* The key source on the platform: the AppleSMC user client, read with the
 * 80-byte key-data message. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <IOKit/IOKitLib.h>
#include <mach/mach.h>

#include "smc_exchange.h"

// The selector passed to IOConnectCallStructMethod for every exchange.
enum { SMC_METHOD_INDEX = 2 };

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
	uint8_t reserved_43;
	uint32_t key_index;
	uint8_t data_bytes[SMC_DATA_BYTES_SIZE];
};
#pragma pack(pop)

// The struct crosses to the driver as raw bytes, so a field that moves must stop the build: 4 + 24
// + 4 + 4 + 4, four single bytes, 4 and 32 make 80.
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
static_assert(offsetof(smc_key_data, key_index) == 44, "key_index at 44");
static_assert(offsetof(smc_key_data, data_bytes) == 48, "data_bytes at 48");

// Writes the connection only on SMC_OPEN_OK; the caller then owes it an smc_close.
smc_open_result smc_open(smc_connection *connection)
{
	/* The lookup consumes the matching dictionary. */
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	if (service == 0)
		return SMC_OPEN_NOT_FOUND;

	io_connect_t handle = 0;
	kern_return_t opened = IOServiceOpen(service, mach_task_self_, 0, &handle);
	// Released before the result is tested, so both outcomes drop the reference; an open
	// connection does not need it.
	IOObjectRelease(service);
	if (opened != 0)
		return SMC_OPEN_REFUSED;
	*connection = handle;
	return SMC_OPEN_OK;
}

void smc_exchange(smc_connection connection, const smc_request *request, smc_reply *reply)
{
	smc_key_data message;
	smc_key_data received;

	memset(&message, 0, sizeof message);
	message.key_code = request->key_code;
	message.command_code = request->command;
	message.data_size = request->data_size;
	message.key_index = request->key_index;
	// Zeroed so that a call that fills nothing leaves zeros in the reply, not stale stack bytes.
	memset(&received, 0, sizeof received);
	// Goes in as the buffer's capacity and comes back as the size returned, so it is set afresh
	// for each call.
	size_t reply_size = SMC_KEY_DATA_SIZE;
	reply->return_code = IOConnectCallStructMethod(connection, SMC_METHOD_INDEX, &message,
	                                               SMC_KEY_DATA_SIZE, &received, &reply_size);
	// Copied even when the call failed; smc_reply_good is what decides whether these fields mean
	// anything.
	reply->reply_size = reply_size;
	reply->result_code = received.result_code;
	reply->key_code = received.key_code;
	reply->data_size = received.data_size;
	reply->data_type = received.data_type;
	memcpy(reply->data_bytes, received.data_bytes, SMC_DATA_BYTES_SIZE);
}

bool smc_reply_good(const smc_reply *reply)
{
	return reply->return_code == 0 && reply->reply_size == SMC_KEY_DATA_SIZE &&
	       reply->result_code == 0;
}

bool smc_query_key(smc_connection connection, uint32_t key_code, smc_key_replies *replies,
                   smc_key_reading *reading)
{
	smc_request request = {key_code, SMC_CMD_KEY_INFO, 0, 0};
	smc_exchange(connection, &request, &replies->info);
	// Cleared before the early return below, which leaves replies->read unfilled; look at that
	// reply only when read_sent is true.
	replies->read_sent = false;
	uint32_t size = replies->info.data_size;
	// The size comes from the controller and is sent back in the read request, so it is held to 1
	// through SMC_DATA_BYTES_SIZE first.
	if (!smc_reply_good(&replies->info) || size < 1 || size > SMC_DATA_BYTES_SIZE)
		return false;

	// The same request is reused, so the key code carries over and only the command and size
	// change.
	request.command = SMC_CMD_READ_BYTES;
	request.data_size = size;
	smc_exchange(connection, &request, &replies->read);
	replies->read_sent = true;
	if (!smc_reply_good(&replies->read))
		return false;

	// Size and type come from the information reply, the bytes from the read reply. The whole
	// array is copied, so only the first data_size bytes count as the value.
	reading->data_size = size;
	reading->data_type = replies->info.data_type;
	memcpy(reading->data_bytes, replies->read.data_bytes, SMC_DATA_BYTES_SIZE);
	return true;
}

bool smc_read_key(smc_connection connection, uint32_t key_code, smc_key_reading *reading)
{
	// The replies are needed only during the query; a caller that wants to know why a read failed
	// uses smc_query_key itself.
	smc_key_replies replies;
	return smc_query_key(connection, key_code, &replies, reading);
}

void smc_close(smc_connection connection)
{
	IOServiceClose(connection);
}
