/*
 * Checks a report line by walking a cursor over it from left to right, matching the fixed key text
 * with take and the values between with take_temperature, take_count and take_status. Those value
 * readers return nullptr on success or a fixed message, which the two parsers hand straight back
 * to their caller. take_line has to run first, since it sets the cursor's bounds. Once the line is
 * read to its end, the parsers also check that its values agree with one another, so a well-formed
 * line can still be refused.
 */
#include "output_grammar.h"

#include <string.h>

#include "gpu_keys.h"
#include "hid_status.h"
#include "smc_status.h"

namespace {

/* Limits a correct run can never pass. */
constexpr long HID_MAX_COUNT = 512;
constexpr long SMC_MAX_COUNT = GPU_KEY_COUNT;
constexpr long MAX_HUNDREDTHS = 11500;    /* 115.00 */
constexpr long SMC_MIN_HUNDREDTHS = 1000; /* 10.00 */

/* The unread rest of the line. */
struct cursor {
	const char *p;
	const char *end;
};

// A mismatch leaves the cursor where it was, which lets take_temperature try "null" and then read
// a number from the same place. The length is compared before memcmp so that nothing past the
// line's end is read.
bool take(cursor *c, const char *literal)
{
	size_t n = strlen(literal);
	if (static_cast<size_t>(c->end - c->p) < n || memcmp(c->p, literal, n) != 0)
		return false;
	c->p += n;
	return true;
}

// A plain range test, defined for negative char values too, where isdigit would not be.
bool is_digit(char ch)
{
	return ch >= '0' && ch <= '9';
}

/* A temperature: "null", or "%.2f" output - an optional '-', an integer part
 * with no needless leading zero, '.', exactly two digits. Gives the value in
 * hundredths; *negative tells a leading '-' (so "-0.00" is told apart). */
const char *take_temperature(cursor *c, bool *set, bool *negative, long *hundredths)
{
	*set = false;
	*negative = false;
	*hundredths = 0;
	if (take(c, "null"))
		return nullptr;

	const char *p = c->p;
	if (p < c->end && *p == '-') {
		*negative = true;
		p++;
	}
	const char *int_start = p;
	while (p < c->end && is_digit(*p))
		p++;
	size_t int_digits = static_cast<size_t>(p - int_start);
	if (int_digits == 0)
		return "temperature is neither null nor a number";
	if (int_digits > 1 && *int_start == '0')
		return "temperature has a needless leading zero";
	// Six digits keep the arithmetic below small: the largest text accepted here, 999999.99,
	// becomes 99999999 hundredths, which fits a 32-bit long. The callers apply the real
	// temperature limits.
	if (int_digits > 6)
		return "temperature out of range";
	if (p >= c->end || *p != '.')
		return "temperature lacks the decimal point";
	p++;
	if (c->end - p < 2 || !is_digit(p[0]) || !is_digit(p[1]))
		return "temperature lacks two decimals";
	// Without this test the third digit of "12.345" would stay unread and be reported as a wrong
	// key instead.
	if (c->end - p > 2 && is_digit(p[2]))
		return "temperature has more than two decimals";

	// The value is built in whole hundredths so that the callers compare limits exactly, without
	// rounding: "50.25" gives 50 * 100 + 25 = 5025. The loop needs no end test because a '.' was
	// found right after these digits.
	long whole = 0;
	for (const char *d = int_start; *d != '.'; d++)
		whole = whole * 10 + (*d - '0');
	*hundredths = whole * 100 + static_cast<long>((p[0] - '0') * 10 + (p[1] - '0'));
	*set = true;
	c->p = p + 2;
	return nullptr;
}

double value_of(bool negative, long hundredths)
{
	// The sign is applied to the double, not to the integer, because a long has no negative zero:
	// "-0.00" comes out as -0.0.
	double v = static_cast<double>(hundredths) / 100.0;
	return negative ? -v : v;
}

/* A count: a non-negative decimal integer without a leading zero. */
const char *take_count(cursor *c, long *count)
{
	const char *p = c->p;
	while (p < c->end && is_digit(*p))
		p++;
	size_t digits = static_cast<size_t>(p - c->p);
	if (digits == 0)
		return "count is not a non-negative integer";
	if (digits > 1 && *c->p == '0')
		return "count has a leading zero";
	// Nine digits reach 999999999 at most, so the sum below cannot overflow even a 32-bit long.
	if (digits > 9)
		return "count out of range";
	long n = 0;
	for (const char *d = c->p; d < p; d++)
		n = n * 10 + (*d - '0');
	*count = n;
	c->p = p;
	return nullptr;
}

/* A status string's text up to its closing quote, which must be one of the
 * program's tokens. The quote itself stays unread. */
template <size_t N>
const char *take_status(cursor *c, const char *const (&tokens)[N], char (&status)[64])
{
	// The first quote ends the status; escapes are not recognised, so a backslash is compared like
	// any other byte.
	const char *close =
		static_cast<const char *>(memchr(c->p, '"', static_cast<size_t>(c->end - c->p)));
	if (close == nullptr)
		return "status string is not closed";
	size_t len = static_cast<size_t>(close - c->p);
	for (const char *token : tokens) {
		// Equal lengths are required so that a mere prefix of a token, or a token with text after
		// it, is refused.
		if (strlen(token) == len && memcmp(token, c->p, len) == 0) {
			// The extra byte is the token's terminating null, which the strcmp calls in the
			// parsers rely on. A token may therefore have at most 63 characters.
			memcpy(status, token, len + 1);
			c->p = close;
			return nullptr;
		}
	}
	return "status is not one of the program's tokens";
}

/* The whole text must be one line ending in its only newline; the cursor
 * covers the line without the newline. */
const char *take_line(const char *text, size_t size, cursor *c)
{
	if (text == nullptr || size == 0)
		return "no output";
	const char *newline = static_cast<const char *>(memchr(text, '\n', size));
	if (newline == nullptr)
		return "line is not newline-terminated";
	// This is the first newline, so requiring it to be the last byte refuses a second line and
	// also a trailing blank one.
	if (newline != text + size - 1)
		return "text after the first line";
	c->p = text;
	c->end = newline;
	return nullptr;
}

} /* namespace */

const char *parse_hid_output(const char *text, size_t size, hid_report *out)
{
	hid_report scratch{};
	// The checks after parsing read the values back through r, so a caller that passes no report
	// still needs somewhere to store them.
	hid_report *r = out != nullptr ? out : &scratch;
	*r = hid_report{};

	cursor c;
	const char *err = take_line(text, size, &c);
	if (err != nullptr)
		return err;

	static const char *const temp_keys[3] = {
		"{\"gpu_core_c\":", ",\"gpu_hotspot_c\":", ",\"soc_c\":"};
	// These two arrays run parallel to temp_keys: index 0 is the core, 1 the hotspot and 2 the
	// SoC. A change of key order must be made in all three, and in the messages chosen by i.
	bool *set[3] = {&r->core_set, &r->hotspot_set, &r->soc_set};
	double *value[3] = {&r->core_c, &r->hotspot_c, &r->soc_c};
	for (int i = 0; i < 3; i++) {
		if (!take(&c, temp_keys[i]))
			return i == 0   ? "line does not start with {\"gpu_core_c\":"
			       : i == 1 ? "expected ,\"gpu_hotspot_c\": after gpu_core_c"
			                : "expected ,\"soc_c\": after gpu_hotspot_c";
		bool negative;
		long hundredths;
		err = take_temperature(&c, set[i], &negative, &hundredths);
		if (err != nullptr)
			return err;
		// A null has no range to check; its value keeps the 0.0 set at the start.
		if (!*set[i])
			continue;
		if (hundredths > MAX_HUNDREDTHS)
			return "temperature above 115.00";
		/* A -0.0 reading is accepted and prints as "-0.00"; nothing below
		 * zero is. */
		if (negative && hundredths != 0)
			return "temperature below 0.00";
		*value[i] = value_of(negative, hundredths);
	}

	if (!take(&c, ",\"gpu_sensors\":"))
		return "expected ,\"gpu_sensors\": after soc_c";
	if ((err = take_count(&c, &r->gpu_sensors)) != nullptr)
		return err;
	if (!take(&c, ",\"soc_sensors\":"))
		return "expected ,\"soc_sensors\": after gpu_sensors";
	if ((err = take_count(&c, &r->soc_sensors)) != nullptr)
		return err;
	if (!take(&c, ",\"status\":\""))
		return "expected ,\"status\":\" after soc_sensors";
	if ((err = take_status(&c, HID_STATUS_TOKENS, r->status)) != nullptr)
		return err;
	if (!take(&c, "\"}"))
		return "expected \"} after the status";
	if (c.p != c.end)
		return "text after the closing brace";

	/* Each visited service feeds at most one class. */
	if (r->gpu_sensors > HID_MAX_COUNT || r->soc_sensors > HID_MAX_COUNT ||
	    r->gpu_sensors + r->soc_sensors > HID_MAX_COUNT)
		return "more sensors counted than services visited";
	// This works in both directions: a temperature needs at least one sensor behind it, and a
	// counted sensor must yield a temperature.
	if (r->soc_set != (r->soc_sensors > 0))
		return "soc_c is null exactly when soc_sensors is not 0";
	int gpu_values = (r->core_set ? 1 : 0) + (r->hotspot_set ? 1 : 0);
	if (r->gpu_sensors == 0 && gpu_values > 0)
		return "a GPU temperature is set but gpu_sensors is 0";
	if (r->gpu_sensors > 0 && gpu_values == 0)
		return "gpu_sensors is not 0 but both GPU temperatures are null";
	// Each GPU temperature needs a sensor of its own, so core and hotspot both set with
	// gpu_sensors 1 is refused.
	if (r->gpu_sensors < gpu_values)
		return "fewer GPU sensors counted than GPU temperatures set";

	// The ok status and a non-zero count must come together; any other token requires both counts
	// to be 0.
	bool any = r->gpu_sensors > 0 || r->soc_sensors > 0;
	bool ok = strcmp(r->status, HID_STATUS_OK) == 0;
	if (ok && !any)
		return "status ok with nothing counted";
	if (!ok && any)
		return "readings counted but status is not ok";
	return nullptr;
}

const char *parse_smc_output(const char *text, size_t size, smc_report *out)
{
	smc_report scratch{};
	smc_report *r = out != nullptr ? out : &scratch;
	*r = smc_report{};

	cursor c;
	const char *err = take_line(text, size, &c);
	if (err != nullptr)
		return err;

	if (!take(&c, "{\"status\":\""))
		return "line does not start with {\"status\":\"";
	if ((err = take_status(&c, SMC_STATUS_TOKENS, r->status)) != nullptr)
		return err;
	if (!take(&c, "\",\"gpu_smc_c\":"))
		return "expected \",\"gpu_smc_c\": after the status";
	bool negative;
	long hundredths;
	if ((err = take_temperature(&c, &r->temp_set, &negative, &hundredths)) != nullptr)
		return err;
	if (!take(&c, ",\"gpu_sensor_count\":"))
		return "expected ,\"gpu_sensor_count\": after gpu_smc_c";
	if ((err = take_count(&c, &r->gpu_sensor_count)) != nullptr)
		return err;
	if (!take(&c, "}"))
		return "expected } after gpu_sensor_count";
	if (c.p != c.end)
		return "text after the closing brace";

	// The range is judged only under ok, since any other status must carry null and a count of 0.
	if (strcmp(r->status, SMC_STATUS_OK) == 0) {
		if (!r->temp_set)
			return "status ok with a null temperature";
		// The sign needs its own test because hundredths holds the magnitude: "-50.00" gives 5000,
		// which would pass the minimum.
		if (negative || hundredths < SMC_MIN_HUNDREDTHS)
			return "temperature below 10.00";
		if (hundredths > MAX_HUNDREDTHS)
			return "temperature above 115.00";
		if (r->gpu_sensor_count < 1)
			return "status ok with a count of 0";
		if (r->gpu_sensor_count > SMC_MAX_COUNT)
			return "more keys counted than the table holds";
		r->gpu_smc_c = value_of(negative, hundredths);
	} else {
		if (r->temp_set)
			return "a temperature without status ok";
		if (r->gpu_sensor_count != 0)
			return "a count without status ok";
	}
	return nullptr;
}

const char *const *hid_status_tokens(size_t *count)
{
	*count = sizeof HID_STATUS_TOKENS / sizeof HID_STATUS_TOKENS[0];
	return HID_STATUS_TOKENS;
}

const char *const *smc_status_tokens(size_t *count)
{
	*count = sizeof SMC_STATUS_TOKENS / sizeof SMC_STATUS_TOKENS[0];
	return SMC_STATUS_TOKENS;
}
