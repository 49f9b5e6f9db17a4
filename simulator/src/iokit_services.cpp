/* Simulated IOKit service lookup and the AppleSMC user client, answering
 * the 80-byte key-data message from the profile's keys: a key's type and
 * size (command 9), its bytes (command 5), and the key at an index
 * (command 8) with "#KEY", the number of keys, for listing them all. */
#include <stdlib.h>
#include <string.h>

#include <IOKit/IOKitLib.h>

#include "call.h"
#include "export.h"
#include "io_ledger.h"
#include "ledger.h"
#include "profile.h"
#include "trace.h"

SIM_EXPORT const mach_port_t kIOMainPortDefault = 0;
/* C linkage from the header's declaration. */
__attribute__((visibility("default"))) mach_port_t mach_task_self_ = 0x203;

namespace {

const kern_return_t IO_RETURN_ERROR = static_cast<kern_return_t>(0xe00002bc);
const kern_return_t IO_RETURN_BAD_ARGUMENT = static_cast<kern_return_t>(0xe00002c2);
const kern_return_t IO_RETURN_UNSUPPORTED = static_cast<kern_return_t>(0xe00002c7);
const kern_return_t IO_RETURN_NOT_PERMITTED = static_cast<kern_return_t>(0xe00002e2);

const uint32_t SMC_METHOD = 2;
const size_t MESSAGE_SIZE = 80;
const size_t SHORT_REPLY_SIZE = 40;
const unsigned char COMMAND_KEY_INFO = 9;
const unsigned char COMMAND_READ_BYTES = 5;
const unsigned char COMMAND_KEY_AT_INDEX = 8;
const unsigned char RESULT_KEY_NOT_FOUND = 0x84;
const unsigned char RESULT_SIZE_MISMATCH = 0x85;
const unsigned char RESULT_BAD_COMMAND = 0x89;

enum offsets {
	KEY_CODE = 0,
	DATA_SIZE = 28,
	DATA_TYPE = 32,
	RESULT_CODE = 40,
	COMMAND_CODE = 42,
	KEY_INDEX = 44,
	DATA_BYTES = 48
};

/* Fields are native (little-endian) 32-bit numbers whose first character
 * is the most significant byte, so "Tg0U" lies in memory as "U0gT". */
void put_four_chars(unsigned char *at, const unsigned char chars[4])
{
	for (int i = 0; i < 4; ++i)
		at[i] = chars[3 - i];
}

void put_u32(unsigned char *at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t get_u32(const unsigned char *at)
{
	return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
	       static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

/* The profile's key for the message's key code. "#KEY", unless the profile
 * lists it, is answered here: a ui32 holding the number of indices of the
 * listing, big-endian (a key given listed=N stands at N of them). */
const sim_smc_key *find_key(const unsigned char *message, sim_smc_key *key_count)
{
	for (size_t i = 0; i < sim_machine.key_count; ++i) {
		unsigned char code[4];
		put_four_chars(code, sim_machine.keys[i].code);
		if (memcmp(code, message + KEY_CODE, 4) == 0)
			return &sim_machine.keys[i];
	}
	static const unsigned char COUNT_KEY[4] = {'#', 'K', 'E', 'Y'};
	unsigned char code[4];
	put_four_chars(code, COUNT_KEY);
	if (memcmp(code, message + KEY_CODE, 4) != 0)
		return nullptr;
	*key_count = sim_smc_key();
	memcpy(key_count->code, COUNT_KEY, 4);
	memcpy(key_count->type, "ui32", 4);
	for (int i = 0; i < 4; ++i)
		key_count->bytes[i] =
			static_cast<unsigned char>(sim_machine.listing_length >> (24 - 8 * i));
	key_count->byte_count = key_count->size = 4;
	return key_count;
}

/* The key at an index of the listing: each key at as many indices, one
 * after another, as its line's listed= says; null past the last. */
const sim_smc_key *key_at(uint32_t index)
{
	for (size_t i = 0; i < sim_machine.key_count; ++i) {
		if (index < sim_machine.keys[i].listed)
			return &sim_machine.keys[i];
		index -= sim_machine.keys[i].listed;
	}
	return nullptr;
}

/* Makes the reply to one message in `reply` (80 bytes) and returns the
 * call's return code; `size` is how many of its bytes the reply holds. */
kern_return_t answer(const unsigned char *message, unsigned char *reply, size_t *size)
{
	memset(reply, 0, MESSAGE_SIZE);
	memcpy(reply + KEY_CODE, message + KEY_CODE, 4);
	*size = MESSAGE_SIZE;
	unsigned char command = message[COMMAND_CODE];
	if (command == COMMAND_KEY_AT_INDEX) {
		const sim_smc_key *listed = key_at(get_u32(message + KEY_INDEX));
		if (listed)
			put_four_chars(reply + KEY_CODE, listed->code);
		else
			reply[RESULT_CODE] = RESULT_KEY_NOT_FOUND;
		return 0;
	}
	sim_smc_key key_count;
	const sim_smc_key *key = find_key(message, &key_count);
	if (command != COMMAND_KEY_INFO && command != COMMAND_READ_BYTES) {
		reply[RESULT_CODE] = RESULT_BAD_COMMAND;
		return 0;
	}
	if (!key) {
		reply[RESULT_CODE] = RESULT_KEY_NOT_FOUND;
		return 0;
	}
	int info = command == COMMAND_KEY_INFO;
	int mode = info ? key->info_mode : key->read_mode;
	if (mode == SIM_MODE_FAIL)
		return IO_RETURN_ERROR;
	if (info) {
		put_u32(reply + DATA_SIZE, key->size);
		put_four_chars(reply + DATA_TYPE, key->type);
	} else if (mode == SIM_MODE_OK && get_u32(message + DATA_SIZE) != key->size) {
		reply[RESULT_CODE] = RESULT_SIZE_MISMATCH;
		return 0;
	} else {
		memcpy(reply + DATA_BYTES, key->bytes, key->byte_count);
	}
	if (mode == SIM_MODE_RESULT)
		reply[RESULT_CODE] =
			static_cast<unsigned char>(info ? key->info_result : key->read_result);
	if (mode == SIM_MODE_SHORT)
		*size = SHORT_REPLY_SIZE;
	return 0;
}

} /* namespace */

SIM_EXPORT CFMutableDictionaryRef IOServiceMatching(const char *name)
{
	sim_call_begin("IOServiceMatching");
	sim_trace_string(name);
	if (!name)
		sim_trace_fault("name is NULL");
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	const void *handle = nullptr;
	char *copy = name ? strdup(name) : nullptr;
	sim_object *o = copy ? sim_object_new(SIM_DICTIONARY, &handle) : nullptr;
	if (o)
		o->matching_class = copy;
	else
		free(copy);
	sim_call_end_object(handle);
	return (CFMutableDictionaryRef)handle;
}

SIM_EXPORT io_service_t IOServiceGetMatchingService(mach_port_t main_port, CFDictionaryRef matching)
{
	sim_call_begin("IOServiceGetMatchingService");
	if (main_port == kIOMainPortDefault)
		sim_trace_add(" kIOMainPortDefault");
	else
		sim_trace_add(" %u", main_port);
	sim_trace_object(matching);
	sim_object *d = matching ? sim_object_get(matching, SIM_DICTIONARY, "matching") : nullptr;
	int found = d && d->matching_class && strcmp(d->matching_class, "AppleSMC") == 0 &&
	            sim_machine.smc_service != SIM_SMC_ABSENT;
	if (d)
		sim_object_release(d); /* the lookup consumes the dictionary */
	if (sim_call_fails(nullptr, "0"))
		return 0;
	io_service_t service = found ? sim_io_new(SIM_IO_SERVICE) : 0;
	sim_trace_add(" ->");
	sim_trace_io(service);
	sim_call_end();
	return service;
}

SIM_EXPORT kern_return_t IOServiceOpen(io_service_t service, mach_port_t owning_task, uint32_t type,
                                       io_connect_t *connect)
{
	sim_call_begin("IOServiceOpen");
	sim_trace_io(service);
	if (owning_task == mach_task_self_)
		sim_trace_add(" mach_task_self_");
	else
		sim_trace_add(" %u", owning_task);
	sim_trace_add(" %u%s", type, connect ? "" : " NULL");
	int valid = sim_io_get(service, SIM_IO_SERVICE, "service");
	if (!connect)
		sim_trace_fault("connection pointer is NULL");
	if (owning_task != mach_task_self_)
		sim_trace_fault("task port is not mach_task_self_");
	/* A refused open writes 0 to the handle (IOUserClient.cpp). */
	if (sim_call_fails(nullptr, "0x%08x", (unsigned)IO_RETURN_ERROR)) {
		if (connect)
			*connect = 0;
		return IO_RETURN_ERROR;
	}
	kern_return_t result = 0;
	io_connect_t connection = 0;
	if (!valid || !connect || owning_task != mach_task_self_ || type != 0) {
		result = IO_RETURN_BAD_ARGUMENT;
	} else if (sim_machine.smc_service == SIM_SMC_REFUSED) {
		result = IO_RETURN_NOT_PERMITTED;
	} else {
		connection = sim_io_new(SIM_IO_CONNECTION);
		result = connection ? 0 : IO_RETURN_ERROR;
	}
	if (connect)
		*connect = connection;
	sim_trace_add(" ->");
	sim_trace_code(result);
	if (connection)
		sim_trace_io(connection);
	sim_call_end();
	return result;
}

/* IOObjectRelease and IOServiceClose: each ends one held object of its
 * kind. `zero_result` is what the call returns for the handle 0, which the
 * trace marks as a fault either way. */
static kern_return_t close_io(const char *function, unsigned handle, int kind, const char *role,
                              kern_return_t zero_result)
{
	sim_call_begin(function);
	sim_trace_io(handle);
	kern_return_t result = handle == 0 ? zero_result : IO_RETURN_BAD_ARGUMENT;
	if (sim_io_get(handle, kind, role)) {
		sim_io_close(handle);
		result = 0;
	}
	sim_trace_add(" ->");
	sim_trace_code(result);
	sim_call_end();
	return result;
}

/* Releasing 0 succeeds, as the port call under it does (mach_port.c). */
SIM_EXPORT kern_return_t IOObjectRelease(io_object_t object)
{
	return close_io("IOObjectRelease", object, SIM_IO_SERVICE, "object", 0);
}

SIM_EXPORT kern_return_t IOServiceClose(io_connect_t connect)
{
	return close_io("IOServiceClose", connect, SIM_IO_CONNECTION, "connection",
	                IO_RETURN_BAD_ARGUMENT);
}

SIM_EXPORT kern_return_t IOConnectCallStructMethod(mach_port_t connection, uint32_t selector,
                                                   const void *input, size_t input_size,
                                                   void *output, size_t *output_size)
{
	sim_call_begin("IOConnectCallStructMethod");
	sim_trace_io(connection);
	sim_trace_add(" %u ", selector);
	const unsigned char *message = (const unsigned char *)input;
	size_t shown = input_size < MESSAGE_SIZE ? input_size : MESSAGE_SIZE;
	if (!message)
		sim_trace_add("NULL");
	if (message && sim_trace_line_wanted()) {
		static const char digits[] = "0123456789abcdef";
		char hex[2 * MESSAGE_SIZE + 1];
		for (size_t i = 0; i < shown; ++i) {
			hex[2 * i] = digits[message[i] >> 4];
			hex[2 * i + 1] = digits[message[i] & 15];
		}
		hex[2 * shown] = 0;
		sim_trace_add("%s", hex);
	}
	sim_trace_add(" %zu", input_size);
	if (output_size)
		sim_trace_add(" %zu", *output_size);
	else
		sim_trace_add(" NULL");
	int valid = sim_io_get(connection, SIM_IO_CONNECTION, "connection");
	if (output_size
	            ? sim_call_fails(nullptr, "0x%08x %zu", (unsigned)IO_RETURN_ERROR, *output_size)
	            : sim_call_fails(nullptr, "0x%08x NULL", (unsigned)IO_RETURN_ERROR))
		return IO_RETURN_ERROR;
	kern_return_t result = 0;
	if (!valid) { /* NOLINT(bugprone-branch-clone): checked before the selector */
		result = IO_RETURN_BAD_ARGUMENT;
	} else if (selector != SMC_METHOD) {
		result = IO_RETURN_UNSUPPORTED;
	} else if (!message || input_size != MESSAGE_SIZE || !output || !output_size ||
	           *output_size != MESSAGE_SIZE) {
		result = IO_RETURN_BAD_ARGUMENT;
	} else {
		/* On an error the reply and its size stay as passed; a shorter
		 * reply writes only its own bytes (IOKitLib.c, IOUserClient.cpp). */
		unsigned char reply[MESSAGE_SIZE];
		size_t size = 0;
		result = answer(message, reply, &size);
		if (result == 0) {
			memcpy(output, reply, size);
			*output_size = size;
		}
	}
	sim_trace_add(" ->");
	sim_trace_code(result);
	if (output_size)
		sim_trace_add(" %zu", *output_size);
	else
		sim_trace_add(" NULL");
	sim_call_end();
	return result;
}
