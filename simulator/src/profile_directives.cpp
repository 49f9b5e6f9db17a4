/* Reader of the machine profile text. Strict: the first bad line stops the
 * read with its line number, nothing after it is guessed at. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile_reader.h"

namespace profile_reader {

// Checks and gathers the whole line in a local record first; the profile's service list grows only
// in the last steps. Like the other directive parsers it returns 1 on success and 0 on failure.
static int parse_hid(parser *p)
{
	static const char *const allowed[] = {"product", "temp",   "page",
	                                      "usage",   "repeat", nullptr};
	if (!check_fields(p, "hid", allowed))
		return 0;
	const field *product = find(p, "product");
	const field *temp = find(p, "temp");
	if (!product)
		return fail(p, "hid needs product=");
	if (!temp)
		return fail(p, "hid needs temp=");
	// These defaults stand when the line gives no page= or usage=. number is shared scratch for
	// both, so it is copied into the record only when the field was present.
	sim_hid_service service = sim_hid_service();
	service.page = 0xff00;
	service.usage = 5;
	uint64_t number = 0, repeat = 1;
	if (product->quoted) {
		if (!check_product_name(p, product))
			return 0;
		service.product = SIM_PRODUCT_STRING;
	} else if (value_is(product, "none")) {
		service.product = SIM_PRODUCT_NONE;
	} else if (value_is(product, "number")) {
		service.product = SIM_PRODUCT_NUMBER;
	} else {
		return fail(p, "product must be a quoted string, none or number, not \"%s\"",
		            shown(product).text);
	}
	if (!parse_temperature(p, temp, &service))
		return 0;
	const field *f = find(p, "page");
	if (f && !parse_number(p, f, 0, 0xffffffffu, &number))
		return 0;
	if (f)
		service.page = static_cast<uint32_t>(number);
	f = find(p, "usage");
	if (f && !parse_number(p, f, 0, 0xffffffffu, &number))
		return 0;
	if (f)
		service.usage = static_cast<uint32_t>(number);
	f = find(p, "repeat");
	if (f && !parse_number(p, f, 1, SIM_MAX_SERVICES, &repeat))
		return 0;
	sim_profile *m = p->profile;
	// repeat is at most SIM_MAX_SERVICES, so the sum cannot wrap. With 99999 services held,
	// repeat=1 just fits and repeat=2 is refused.
	if (m->service_count + repeat > SIM_MAX_SERVICES)
		return fail(p, "more than %u hid services", SIM_MAX_SERVICES);
	// The name is stored once, before the copies are made, so every repeated service shares the
	// same offset and length in the pool.
	if (product->quoted && !keep_text(p, product, &service.name))
		return 0;
	void *services = m->services;
	if (!grow(&services, &m->service_capacity, m->service_count + repeat, sizeof service))
		return fail(p, "out of memory");
	m->services = static_cast<sim_hid_service *>(services);
	for (uint64_t k = 0; k < repeat; ++k)
		m->services[m->service_count++] = service;
	return 1;
}

// Turns an info= or read= value into a sim_mode, with a result code that is 0 for every mode but
// result:N. The comma expressions set the mode and return 1.
static int parse_mode(parser *p, const field *f, int *mode, unsigned *result)
{
	*result = 0;
	if (value_is(f, "ok"))
		return *mode = SIM_MODE_OK, 1;
	if (value_is(f, "fail"))
		return *mode = SIM_MODE_FAIL, 1;
	if (value_is(f, "short"))
		return *mode = SIM_MODE_SHORT, 1;
	// The length must exceed 7, so a bare "result:" with no number falls through to the error
	// below.
	if (f->value_length > 7 && memcmp(f->value, "result:", 7) == 0) {
		// Narrows a copy to the digits, leaving the caller's field whole: "result:132" of 10 bytes
		// becomes "132" of 3. The limit of 255 matters because answer() sends the code as a single
		// byte.
		field number = *f;
		number.value += 7;
		number.value_length -= 7;
		uint64_t value = 0;
		if (!parse_number(p, &number, 0, 255, &value))
			return 0;
		*mode = SIM_MODE_RESULT;
		*result = static_cast<unsigned>(value);
		return 1;
	}
	return fail(p, "%.*s must be ok, fail, short or result:N, not \"%s\"",
	            static_cast<int>(f->name_length), reinterpret_cast<const char *>(f->name),
	            shown(f).text);
}

static int parse_smc_key(parser *p)
{
	static const char *const allowed[] = {"key",  "type", "bytes",  "size",
	                                      "info", "read", "listed", nullptr};
	if (!check_fields(p, "smc key=", allowed))
		return 0;
	const field *key = find(p, "key");
	const field *type = find(p, "type");
	const field *bytes = find(p, "bytes");
	if (!type)
		return fail(p, "smc key= needs type=");
	if (!bytes)
		return fail(p, "smc key= needs bytes=");
	if (key->value_length != 4)
		return fail(p, "key \"%s\" is not 4 bytes", shown(key).text);
	if (type->value_length != 4)
		return fail(p, "type \"%s\" is not 4 bytes", shown(type).text);
	// Zeroing makes both modes SIM_MODE_OK, whose value is 0, when info= and read= are absent, and
	// leaves the bytes past byte_count at zero.
	sim_smc_key k;
	memset(&k, 0, sizeof k);
	memcpy(k.code, key->value, 4);
	memcpy(k.type, type->value, 4);
	if (bytes->value_length % 2)
		return fail(p, "bytes= needs whole hex pairs");
	// 64 digits fill k.bytes exactly; without this check the loop below would write past its end.
	if (bytes->value_length > 64)
		return fail(p, "bytes= holds more than 32 bytes");
	// Two digits make one byte, the high one first: "1f" gives 1 * 16 + 15 = 31. The even length
	// checked above keeps i + 1 inside the value.
	for (size_t i = 0; i < bytes->value_length; i += 2) {
		int high = hex_digit(bytes->value[i]), low = hex_digit(bytes->value[i + 1]);
		if (high < 0 || low < 0)
			return fail(p, "bad hex \"%s\" in bytes=", shown(bytes).text);
		k.bytes[i / 2] = static_cast<unsigned char>(high * 16 + low);
	}
	k.byte_count = static_cast<unsigned>(bytes->value_length / 2);
	// size= may differ from the number of bytes given. answer() reports size and compares the
	// caller's against it, but copies byte_count bytes, so two bytes with size=4 read back as
	// those two followed by zeros.
	k.size = k.byte_count;
	uint64_t size = 0;
	const field *f = find(p, "size");
	if (f && !parse_number(p, f, 0, 255, &size))
		return 0;
	if (f)
		k.size = static_cast<unsigned>(size);
	f = find(p, "info");
	if (f && !parse_mode(p, f, &k.info_mode, &k.info_result))
		return 0;
	f = find(p, "read");
	if (f && !parse_mode(p, f, &k.read_mode, &k.read_result))
		return 0;
	uint64_t listed = 1;
	f = find(p, "listed");
	if (f && !parse_number(p, f, 1, SIM_MAX_LISTED, &listed))
		return 0;
	k.listed = static_cast<unsigned>(listed);
	sim_profile *m = p->profile;
	// Codes must be unique because find_key() returns the first match, so a later duplicate could
	// not be read by its code.
	for (size_t i = 0; i < m->key_count; ++i)
		if (memcmp(m->keys[i].code, k.code, 4) == 0)
			return fail(p, "key \"%s\" listed twice", shown(key).text);
	void *keys = m->keys;
	if (!grow(&keys, &m->key_capacity, m->key_count + 1, sizeof k))
		return fail(p, "out of memory");
	m->keys = static_cast<sim_smc_key *>(keys);
	m->keys[m->key_count++] = k;
	// Must stay the sum of all listed counts, since "#KEY" answers with it while key_at() walks
	// the counts themselves. Keys with listed 1 and 3 give 4: index 0 is the first key, 1 to 3 the
	// second.
	m->listing_length += k.listed;
	return 1;
}

// The presence of key= alone picks the form of the line; everything else is taken as the service=
// form.
static int parse_smc(parser *p)
{
	if (find(p, "key"))
		return parse_smc_key(p);
	static const char *const allowed[] = {"service", nullptr};
	if (!check_fields(p, "smc service=", allowed))
		return 0;
	const field *service = find(p, "service");
	if (!service)
		return fail(p, "smc needs service= or key=");
	sim_profile *m = p->profile;
	// A separate flag is needed because SIM_SMC_PRESENT is 0, the same as the zeroed profile, so
	// the stored value cannot tell whether a line set it.
	if (p->smc_service_given)
		return fail(p, "smc service= given twice");
	if (value_is(service, "present")) {
		m->smc_service = SIM_SMC_PRESENT;
	} else if (value_is(service, "absent")) {
		m->smc_service = SIM_SMC_ABSENT;
	} else if (value_is(service, "refused")) {
		m->smc_service = SIM_SMC_REFUSED;
	} else {
		return fail(p, "service must be present, absent or refused, not \"%s\"",
		            shown(service).text);
	}
	p->smc_service_given = 1;
	return 1;
}

/* What the HID client's list of services is when no service matches: an
 * empty array or NULL, both of which a Mac may give. */
static int parse_services(parser *p)
{
	static const char *const allowed[] = {"empty", nullptr};
	if (!check_fields(p, "services", allowed))
		return 0;
	const field *empty = find(p, "empty");
	if (!empty)
		return fail(p, "services needs empty=");
	if (p->services_given)
		return fail(p, "services given twice");
	if (value_is(empty, "array"))
		p->profile->services_empty = SIM_EMPTY_ARRAY;
	else if (value_is(empty, "null"))
		p->profile->services_empty = SIM_EMPTY_NULL;
	else
		return fail(p, "empty must be array or null, not \"%s\"", shown(empty).text);
	p->services_given = 1;
	return 1;
}

/* The machine's identity, for sysctlbyname: zero-terminated strings there,
 * so a zero byte cannot be part of one. */
static int parse_mac(parser *p)
{
	static const char *const allowed[] = {"model", "version", "build", nullptr};
	if (!check_fields(p, "mac", allowed))
		return 0;
	if (p->mac_given)
		return fail(p, "mac given twice");
	p->mac_given = 1;
	sim_profile *m = p->profile;
	// Must keep the order of allowed, as the loop pairs field names and destinations by index. A
	// field left out keeps its text zeroed, with given at 0.
	sim_text *texts[] = {&m->mac_model, &m->mac_version, &m->mac_build};
	for (size_t i = 0; i < 3; ++i) {
		const field *f = find(p, allowed[i]);
		if (!f)
			continue;
		if (memchr(f->value, 0, f->value_length))
			return fail(p, "%s holds a zero byte", allowed[i]);
		if (!keep_text(p, f, texts[i]))
			return 0;
	}
	return 1;
}

// Reads fields[0] unconditionally, so the caller must have checked that the line has at least one
// field.
static int parse_directive(parser *p)
{
	const field *d = &p->fields[0];
	if (d->has_value)
		return fail(p, "a line starts with hid, services, smc, mac or fault, not \"%.*s=\"",
		            static_cast<int>(d->name_length),
		            reinterpret_cast<const char *>(d->name));
	if (name_is(d, "hid"))
		return parse_hid(p);
	if (name_is(d, "services"))
		return parse_services(p);
	if (name_is(d, "smc"))
		return parse_smc(p);
	if (name_is(d, "mac"))
		return parse_mac(p);
	if (name_is(d, "fault"))
		return parse_fault(p);
	// The directive is a bare word held in the field's name, while shown() is used here to quote a
	// value, so a copy carries the name as its value.
	field word = *d;
	word.value = const_cast<unsigned char *>(d->name);
	word.value_length = d->name_length;
	return fail(p, "unknown directive \"%s\"", shown(&word).text);
}

} /* namespace profile_reader */

using namespace profile_reader;

// Clearing the struct after the frees leaves null pointers and zero counts, so a second call does
// no harm.
void sim_profile_free(sim_profile *profile)
{
	free(profile->pool);
	free(profile->services);
	free(profile->keys);
	memset(profile, 0, sizeof *profile);
}

int sim_profile_parse(const char *name, const unsigned char *text, size_t length, sim_profile *out,
                      char *error, size_t error_size)
{
	// Overwrites out without freeing it, so a profile that still owns memory must go through
	// sim_profile_free() first.
	memset(out, 0, sizeof *out);
	parser p;
	memset(&p, 0, sizeof p);
	p.file = name ? name : "(text)";
	p.error = error;
	p.error_size = error_size;
	p.profile = out;
	if (error_size)
		error[0] = 0;
	if (length > SIM_MAX_PROFILE_BYTES) {
		/* Of the whole file, not of a line: the same words as a file read
		 * in part, which startup.cpp refuses before it is whole. */
		snprintf(error, error_size, "profile %s: larger than %u bytes", p.file,
		         SIM_MAX_PROFILE_BYTES);
		return 1;
	}
	// Each pass takes one line without its newline. A last line needs no newline, and a final
	// newline starts no extra line.
	size_t start = 0;
	while (start < length && !p.failed) {
		size_t end = start;
		while (end < length && text[end] != '\n')
			++end;
		// Counted before anything on the line can fail, so messages number lines from 1.
		++p.line;
		free(p.scratch);
		// The extra byte also keeps the request above zero for an empty line, where malloc(0) may
		// return null and would pass for out of memory.
		p.scratch = static_cast<unsigned char *>(malloc(end - start + 1));
		if (!p.scratch) {
			fail(&p, "out of memory");
			break;
		}
		// The parser's return value can be dropped because the loop condition tests p.failed.
		if (split_line(&p, text + start, end - start) && p.field_count)
			parse_directive(&p);
		start = end + 1;
	}
	free(p.scratch);
	// One bad line discards everything read before it, so the caller gets a whole machine or an
	// empty one.
	if (p.failed) {
		sim_profile_free(out);
		return 1;
	}
	return 0;
}
