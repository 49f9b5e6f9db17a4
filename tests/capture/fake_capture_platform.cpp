/*
 * Answers the HID, AppleSMC and sysctlbyname calls from the scripted tables behind
 * the_fake_platform, so no hardware is touched. Opening either source succeeds whatever the script
 * holds; failures come from the individual reads. The HID reads share one piece of state: a
 * product read selects a service by index, and the whole-product and temperature reads then answer
 * for that selection.
 */
#include "fake_capture_platform.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/sysctl.h>

// Null until a test points it at its script, which must happen before any call that reads the
// tables.
fake_capture_platform *the_fake_platform;

const char *const hid_function_names[HID_FUNCTION_COUNT] = {
	"create", "set matching", "copy services", "copy property", "copy event", "float value"};

const char *hid_open_source(hid_source *source, hid_open_failure *failure)
{
	memset(source, 0, sizeof *source);
	memset(failure, 0, sizeof *failure);
	return nullptr;
}

long hid_service_count(hid_source *)
{
	return static_cast<long>(the_fake_platform->services.size());
}

bool hid_service_product(hid_source *, int index, char *name, long size, hid_product *product)
{
	// Recorded before the has_product check, so that a service without a Product can still be
	// asked for its temperature. An index past the list makes at() throw.
	the_fake_platform->current = static_cast<size_t>(index);
	const fake_hid_service &s = the_fake_platform->services.at(the_fake_platform->current);
	if (!s.has_product)
		return false;
	*product = s.seen;
	// An unconverted name leaves the caller's buffer as it was; a converted one is cut to size - 1
	// bytes and terminated.
	if (s.seen.converted)
		snprintf(name, static_cast<size_t>(size), "%s", s.seen_name.c_str());
	return true;
}

/* hidthermal's read, which the capture does not call but links with its
 * verdicts. */
bool hid_service_name(hid_source *source, int index, char *name)
{
	hid_product product;
	// Clearing first gives an empty name when there is no Product or it did not convert.
	memset(name, 0, NAME_BUF_SIZE);
	return hid_service_product(source, index, name, NAME_BUF_SIZE, &product);
}

bool hid_service_whole_product(hid_source *, unsigned char *bytes, long size,
                               hid_whole_product *whole)
{
	const fake_hid_service &s = the_fake_platform->services.at(the_fake_platform->current);
	*whole = s.has_product ? s.whole : hid_whole_product();
	// Six scripted bytes and a size of 4 copy 4 bytes, with no terminator added.
	size_t n = s.whole_bytes.size() < static_cast<size_t>(size) ? s.whole_bytes.size()
	                                                            : static_cast<size_t>(size);
	memcpy(bytes, s.whole_bytes.data(), n);
	return s.has_product;
}

bool hid_product_is_number(unsigned long type_id)
{
	return type_id == FAKE_NUMBER_TYPE_ID;
}

bool hid_service_temperature(hid_source *, double *celsius)
{
	const fake_hid_service &s = the_fake_platform->services.at(the_fake_platform->current);
	*celsius = s.celsius;
	return s.has_temperature;
}

void hid_close_source(hid_source *)
{}

/* The controller's result for a key it does not know. */
enum { RESULT_UNKNOWN_KEY = 0x84 };

smc_open_result smc_open(smc_connection *connection)
{
	*connection = 1;
	return SMC_OPEN_OK;
}

void smc_close(smc_connection)
{}

/* Only the listing by index calls it. */
void smc_exchange(smc_connection, const smc_request *request, smc_reply *reply)
{
	*reply = smc_reply();
	reply->reply_size = SMC_KEY_DATA_SIZE;
	const std::vector<uint32_t> &listed = the_fake_platform->listed;
	if (request->command == SMC_CMD_KEY_AT_INDEX && request->key_index < listed.size())
		reply->key_code = listed[request->key_index];
	else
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
		// The exchange itself succeeds at full size; only the result code tells that the key is
		// unknown.
		replies->info.reply_size = SMC_KEY_DATA_SIZE;
		replies->info.result_code = RESULT_UNKNOWN_KEY;
		return false;
	}
	*replies = key->second;
	// The replies are already handed over, so the caller can see which step failed, while reading
	// stays untouched.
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
	// A scripted error wins over a value of the same name.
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
	// The terminator counts: "abc" needs 4 bytes, and a buffer of 3 gets ENOMEM with nothing
	// copied.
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
