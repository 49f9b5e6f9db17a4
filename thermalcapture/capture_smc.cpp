/* The AppleSMC part of the profile: whether the service opens, the GPU keys
 * as keythermal reads them, then every other key whose name begins with T
 * or t, found by index. Each key line gives the replies the key got. */
#include <string.h>

#include "capture.h"
#include "profile_text.h"
#include "smc_exchange.h"
#include "smc_keys.h"
#include "smc_run.h"
#include "smc_source.h"
#include "smc_status.h"
#include "temp_stat.h"

/* What a replay answers where a reply fails or comes back short. */
static const int32_t REPLAYED_FAILURE = static_cast<int32_t>(0xE00002BC);
enum { REPLAYED_SHORT_SIZE = 40 };

/* The largest size a profile line gives. */
enum { PROFILE_MAX_SIZE = 255 };

/* The controller's result for a key it does not know. */
enum { RESULT_UNKNOWN_KEY = 0x84 };

/* The most indices the listing asks for, whatever "#KEY" counts: nothing
 * public says what the controller answers past its last key. */
enum { KEY_INDEX_BOUND = 8192 };

/* What a key is to the capture, for its comment: one of keythermal's, one
 * found by index, or "#KEY", which holds the number of keys. */
enum key_role { ROLE_GPU_KEY, ROLE_OTHER_KEY, ROLE_KEY_COUNTER };

static void code_chars(uint32_t code, char chars[4])
{
	for (int i = 0; i < 4; i++)
		chars[i] = static_cast<char>(code >> (24 - 8 * i));
}

static void write_code(FILE *out, uint32_t code)
{
	char chars[4];
	code_chars(code, chars);
	profile_word(out, chars, 4);
}

static void write_mode(FILE *out, const char *field, const smc_reply *reply)
{
	if (reply->return_code != 0)
		fprintf(out, " %s=fail", field);
	else if (reply->reply_size != SMC_KEY_DATA_SIZE)
		fprintf(out, " %s=short", field);
	else if (reply->result_code != 0)
		fprintf(out, " %s=result:0x%02x", field, reply->result_code);
}

/* The bytes of a complete read reply that the line gives: the key's size,
 * and any nonzero byte past it. */
static size_t shown_bytes(const smc_key_replies *replies)
{
	const smc_reply *read = &replies->read;
	if (!replies->read_sent || read->return_code != 0 || read->reply_size != SMC_KEY_DATA_SIZE)
		return 0;
	size_t count = SMC_DATA_BYTES_SIZE;
	while (count > replies->info.data_size && read->data_bytes[count - 1] == 0)
		count--;
	return count;
}

static void write_key_line(FILE *out, uint32_t key_code, const smc_key_replies *replies)
{
	fputs("smc key=", out);
	write_code(out, key_code);
	fputs(" type=", out);
	write_code(out, replies->info.data_type);
	size_t count = shown_bytes(replies);
	fputs(" bytes=", out);
	profile_hex(out, replies->read.data_bytes, count);
	uint32_t size = replies->info.data_size;
	if (size != count)
		fprintf(out, " size=%u",
		        size > PROFILE_MAX_SIZE ? uint32_t{PROFILE_MAX_SIZE} : size);
	write_mode(out, "info", &replies->info);
	if (replies->read_sent)
		write_mode(out, "read", &replies->read);
}

static void write_reply_failure(FILE *out, const char *call, const smc_reply *reply)
{
	if (reply->return_code != 0)
		fprintf(out, "%s failed (0x%08x)", call, static_cast<unsigned>(reply->return_code));
	else if (reply->reply_size != SMC_KEY_DATA_SIZE)
		fprintf(out, "%s reply of %zu bytes", call, reply->reply_size);
	else
		fprintf(out, "%s result 0x%02x", call, reply->result_code);
}

/* What keythermal makes of a key's reading; the reading it accepts is
 * folded into account. */
static void write_reading_verdict(FILE *out, const smc_key_reading *reading, key_role role,
                                  smc_account *account)
{
	double t = 0;
	smc_verdict verdict = smc_judge_reading(reading, &t);
	if (verdict == SMC_UNDECODED) {
		fputs("wrong type or size", out);
		return;
	}
	profile_number(out, t);
	if (role == ROLE_OTHER_KEY)
		fputs(" C, not a key keythermal reads", out);
	else if (verdict == SMC_NOT_FINITE)
		fputs(" C, not finite", out);
	else if (verdict == SMC_OUT_OF_RANGE)
		fputs(" C, out of range", out);
	else {
		fputs(" C, accepted", out);
		temp_stat_add(&account->gpu, t);
	}
}

/* What keythermal makes of the key, as the line's comment. */
static void write_key_verdict(FILE *out, const smc_key_replies *replies, bool good,
                              const smc_key_reading *reading, key_role role, smc_account *account)
{
	fputs("  # ", out);
	if (!smc_reply_good(&replies->info))
		write_reply_failure(out, "key information", &replies->info);
	else if (!replies->read_sent)
		fprintf(out, "size %u: not read", replies->info.data_size);
	else if (!good)
		write_reply_failure(out, "read", &replies->read);
	else if (role == ROLE_KEY_COUNTER)
		fputs("not a ui32 of 4 bytes", out);
	else
		write_reading_verdict(out, reading, role, account);
	fputs("\n", out);
}

/* Comment lines on what a replay would not give as this controller did. */
static void write_reply_notes(FILE *out, const char *call, const smc_reply *reply)
{
	if (reply->return_code != 0 && reply->return_code != REPLAYED_FAILURE)
		fprintf(out, "# The %s call above returned 0x%08x; a replay returns 0x%08x.\n",
		        call, static_cast<unsigned>(reply->return_code),
		        static_cast<unsigned>(REPLAYED_FAILURE));
	if (reply->return_code != 0 && reply->reply_size != SMC_KEY_DATA_SIZE)
		fprintf(out,
		        "# The failed %s call above left a reply size of %zu; a replay leaves %d.\n",
		        call, reply->reply_size, SMC_KEY_DATA_SIZE);
	if (reply->return_code == 0 && reply->reply_size != SMC_KEY_DATA_SIZE &&
	    reply->reply_size != REPLAYED_SHORT_SIZE)
		fprintf(out, "# The %s reply above was %zu bytes; a replay's is %d.\n", call,
		        reply->reply_size, REPLAYED_SHORT_SIZE);
}

static void write_key(FILE *out, uint32_t key_code, const smc_key_replies *replies, bool good,
                      const smc_key_reading *reading, key_role role, smc_account *account)
{
	write_key_line(out, key_code, replies);
	write_key_verdict(out, replies, good, reading, role, account);
	write_reply_notes(out, "key information", &replies->info);
	if (replies->read_sent)
		write_reply_notes(out, "read", &replies->read);
	if (replies->info.data_size > PROFILE_MAX_SIZE)
		fprintf(out,
		        "# The size was %u; a profile gives at most %d, which is refused alike.\n",
		        replies->info.data_size, PROFILE_MAX_SIZE);
}

/* Reads one key as keythermal does and writes its line. A GPU key that the
 * controller does not know gets a comment instead; a key it listed by index
 * keeps its line, so that a replay lists it too. */
static void capture_key(FILE *out, smc_connection connection, uint32_t key_code, key_role role,
                        smc_account *account)
{
	smc_key_replies replies;
	smc_key_reading reading;
	bool good = smc_query_key(connection, key_code, &replies, &reading);
	const smc_reply *info = &replies.info;
	if (role == ROLE_GPU_KEY && info->return_code == 0 &&
	    info->reply_size == SMC_KEY_DATA_SIZE && info->result_code == RESULT_UNKNOWN_KEY) {
		fputs("# ", out);
		write_code(out, key_code);
		fputs(": not known to the controller\n", out);
		return;
	}
	write_key(out, key_code, &replies, good, &reading, role, account);
}

static bool is_gpu_key(uint32_t key_code)
{
	for (const char *const *key = gpu_smc_keys; *key != nullptr; key++)
		if (smc_key_code(*key) == key_code)
			return true;
	return false;
}

/* The number of keys, from the key "#KEY". When it cannot be read, the line
 * that makes a replay fail alike is written instead. */
static bool read_key_count(FILE *out, smc_connection connection, uint32_t *count,
                           smc_account *account)
{
	uint32_t key_code = smc_key_code("#KEY");
	smc_key_replies replies;
	smc_key_reading reading;
	bool good = smc_query_key(connection, key_code, &replies, &reading);
	if (good && reading.data_type == smc_key_code("ui32") && reading.data_size == 4) {
		const uint8_t *b = reading.data_bytes;
		*count = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
		         static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]);
		return true;
	}
	fputs("# The key count could not be read, so the keys were not enumerated:\n", out);
	write_key(out, key_code, &replies, good, &reading, ROLE_KEY_COUNTER, account);
	return false;
}

/* The index of the key first given at an earlier index, or -1. */
static long earlier_index(const uint32_t *given, uint32_t count, uint32_t key_code)
{
	for (uint32_t i = 0; i < count; i++)
		if (given[i] == key_code)
			return static_cast<long>(i);
	return -1;
}

/* Lists the keys by index until the count "#KEY" gives, a failed reply, a
 * zero or repeated key, or KEY_INDEX_BOUND indices, and says which. */
static void capture_other_keys(FILE *out, smc_connection connection, smc_account *account)
{
	fputs("\n# Other keys whose names begin with T or t, in the controller's index order.\n",
	      out);
	uint32_t count = 0;
	if (!read_key_count(out, connection, &count, account))
		return;
	uint32_t given[KEY_INDEX_BOUND];
	uint32_t index = 0;
	for (; index < count && index < KEY_INDEX_BOUND; index++) {
		smc_request request = {0, SMC_CMD_KEY_AT_INDEX, 0, index};
		smc_reply reply;
		smc_exchange(connection, &request, &reply);
		if (!smc_reply_good(&reply)) {
			fprintf(out,
			        "# The listing stopped at index %u of the %u keys \"#KEY\" counts: ",
			        index, count);
			write_reply_failure(out, "the key", &reply);
			fputs(".\n", out);
			return;
		}
		uint32_t key_code = reply.key_code;
		if (key_code == 0) {
			fprintf(out,
			        "# The listing stopped at index %u of the %u keys \"#KEY\" counts: the "
			        "key there is 0.\n",
			        index, count);
			return;
		}
		long earlier = earlier_index(given, index, key_code);
		if (earlier >= 0) {
			fprintf(out,
			        "# The listing stopped at index %u of the %u keys \"#KEY\" counts: ",
			        index, count);
			write_code(out, key_code);
			fprintf(out, " again, as at index %ld.\n", earlier);
			return;
		}
		given[index] = key_code;
		char first = static_cast<char>(key_code >> 24);
		if ((first == 'T' || first == 't') && !is_gpu_key(key_code))
			capture_key(out, connection, key_code, ROLE_OTHER_KEY, account);
	}
	if (index < count)
		fprintf(out,
		        "# The listing stopped after %d indices, the most it asks for, of the %u "
		        "keys \"#KEY\" counts.\n",
		        KEY_INDEX_BOUND, count);
	else
		fputs("# The listing ended at the count \"#KEY\" gives.\n", out);
}

void capture_smc(FILE *out, smc_account *account)
{
	temp_stat_init(&account->gpu);
	account->status = nullptr;
	fputs("\n# AppleSMC.\n", out);
	smc_connection connection = 0;
	smc_open_result opened = smc_open(&connection);
	if (opened == SMC_OPEN_NOT_FOUND) {
		account->status = SMC_STATUS_UNAVAILABLE;
		fprintf(out, "smc service=absent  # keythermal reports %s\n",
		        SMC_STATUS_UNAVAILABLE);
		return;
	}
	if (opened == SMC_OPEN_REFUSED) {
		account->status = SMC_STATUS_ACCESS_UNAVAILABLE;
		fprintf(out, "smc service=refused  # keythermal reports %s\n",
		        SMC_STATUS_ACCESS_UNAVAILABLE);
		return;
	}
	fputs("smc service=present\n", out);

	fprintf(out, "\n# The %d GPU keys keythermal reads, in its order.\n", GPU_SMC_KEY_COUNT);
	for (const char *const *key = gpu_smc_keys; *key != nullptr; key++)
		capture_key(out, connection, smc_key_code(*key), ROLE_GPU_KEY, account);
	capture_other_keys(out, connection, account);
	smc_close(connection);
}
