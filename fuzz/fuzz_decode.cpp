/* Any key reading - size, type and 32 value bytes - decoded by the program
 * and by a plain model of the two value types it knows.
 *
 * Input: a selector byte, then a size and a type (four bytes each, little
 * end first) and up to 32 value bytes (missing ones are zero). The selector
 * picks the size from {2, 4, the given one} and the type from {"flt ",
 * "sp78", the given one}, so that the known pairs, near misses and arbitrary
 * pairs all come up often. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "smc_decode.h"

namespace {

uint32_t le32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

/* The type codes spelt out as their characters, first one most significant. */
uint32_t four_chars(char a, char b, char c, char d)
{
	return static_cast<uint32_t>(static_cast<unsigned char>(a)) * 0x1000000u +
	       static_cast<uint32_t>(static_cast<unsigned char>(b)) * 0x10000u +
	       static_cast<uint32_t>(static_cast<unsigned char>(c)) * 0x100u +
	       static_cast<uint32_t>(static_cast<unsigned char>(d));
}

/* IEEE 754 single precision from its fields: byte 3 holds the sign and the
 * top of the exponent, byte 0 the bottom of the fraction. */
double model_single(const uint8_t *b)
{
	uint32_t bits = le32(b);
	int sign = (bits >> 31) != 0 ? -1 : 1;
	int exponent = static_cast<int>((bits >> 23) & 0xFF);
	uint32_t fraction = bits & 0x7FFFFF;
	if (exponent == 0xFF)
		return fraction == 0 ? (sign < 0 ? -HUGE_VAL : HUGE_VAL) : NAN;
	if (exponent == 0) /* zero and subnormals: fraction * 2^-149 */
		return sign * ldexp(static_cast<double>(fraction), -149);
	return sign * ldexp(static_cast<double>(fraction + 0x800000u), exponent - 150);
}

/* sp78: the high byte is signed, the low byte counts 256ths. */
double model_sp78(const uint8_t *b)
{
	int high = b[0] < 128 ? b[0] : b[0] - 256;
	return high + b[1] / 256.0;
}

bool same(double a, double b)
{
	if (isnan(a) || isnan(b))
		return isnan(a) && isnan(b);
	return a == b && signbit(a) == signbit(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	uint8_t in[1 + 4 + 4 + SMC_DATA_BYTES_SIZE] = {};
	memcpy(in, data, size < sizeof in ? size : sizeof in);

	smc_key_reading reading;
	const uint32_t given_size = le32(in + 1);
	const uint32_t given_type = le32(in + 5);
	switch (in[0] & 3) {
	case 0: reading.data_size = 2; break;
	case 1: reading.data_size = 4; break;
	default: reading.data_size = given_size; break;
	}
	switch ((in[0] >> 2) & 3) {
	case 0: reading.data_type = four_chars('f', 'l', 't', ' '); break;
	case 1: reading.data_type = four_chars('s', 'p', '7', '8'); break;
	default: reading.data_type = given_type; break;
	}
	memcpy(reading.data_bytes, in + 9, SMC_DATA_BYTES_SIZE);

	bool known_flt = reading.data_size == 4 && reading.data_type == four_chars('f', 'l', 't', ' ');
	bool known_sp78 = reading.data_size == 2 && reading.data_type == four_chars('s', 'p', '7', '8');

	double got = -12345.0;
	bool decoded = smc_decode_celsius(&reading, &got);
	if (decoded != (known_flt || known_sp78))
		abort();
	if (known_flt && !same(got, model_single(reading.data_bytes)))
		abort();
	if (known_sp78 && !same(got, model_sp78(reading.data_bytes)))
		abort();
	return 0;
}
