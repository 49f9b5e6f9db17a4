#include "fake_capture_platform.h"

#include <errno.h>
#include <string.h>
#include <sys/sysctl.h>

fake_capture_platform *the_fake_platform;

/* The controller's result for a key it does not know. */
enum { RESULT_UNKNOWN_KEY = 0x84 };

smc_open_result smc_open(smc_connection *connection)
{
	*connection = 1;
	return SMC_OPEN_OK;
}

void smc_close(smc_connection) {}

/* Only the listing by index calls it; the fake's "#KEY" counts no key. */
void smc_exchange(smc_connection, const smc_request *, smc_reply *reply)
{
	*reply = smc_reply();
	reply->reply_size = SMC_KEY_DATA_SIZE;
	reply->result_code = RESULT_UNKNOWN_KEY;
}

bool smc_reply_good(const smc_reply *reply)
{
	return reply->return_code == 0 && reply->reply_size == SMC_KEY_DATA_SIZE &&
	       reply->result_code == 0;
}

bool smc_query_key(smc_connection, uint32_t key_code, smc_key_replies *replies,
                   smc_key_reading *reading)
{
	auto key = the_fake_platform->keys.find(key_code);
	if (key == the_fake_platform->keys.end()) {
		*replies = smc_key_replies();
		replies->info.reply_size = SMC_KEY_DATA_SIZE;
		replies->info.result_code = RESULT_UNKNOWN_KEY;
		return false;
	}
	*replies = key->second;
	if (!smc_reply_good(&replies->info) || !replies->read_sent ||
	    !smc_reply_good(&replies->read))
		return false;
	reading->data_size = replies->info.data_size;
	reading->data_type = replies->info.data_type;
	memcpy(reading->data_bytes, replies->read.data_bytes, SMC_DATA_BYTES_SIZE);
	return true;
}

int sysctlbyname(const char *name, void *oldp, size_t *oldlenp, void *, size_t)
{
	auto error = the_fake_platform->errors.find(name);
	if (error != the_fake_platform->errors.end()) {
		errno = error->second;
		return -1;
	}
	auto value = the_fake_platform->values.find(name);
	if (value == the_fake_platform->values.end()) {
		errno = ENOENT;
		return -1;
	}
	size_t needed = value->second.size() + 1;
	if (*oldlenp < needed) {
		errno = ENOMEM;
		return -1;
	}
	memcpy(oldp, value->second.c_str(), needed);
	*oldlenp = needed;
	return 0;
}

/* keythermal's read, which the capture does not call but links with its
 * verdicts. */
bool smc_read_key(smc_connection connection, uint32_t key_code, smc_key_reading *reading)
{
	smc_key_replies replies;
	return smc_query_key(connection, key_code, &replies, reading);
}
