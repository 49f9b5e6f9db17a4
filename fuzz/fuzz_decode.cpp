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

#include <string>

#include "models.h"
#include "smc_decode.h"

namespace {

uint32_t le32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

/* A type code as its four characters in reading order: the most
 * significant byte first. */
void chars_of(uint32_t code, char out[4])
{
	out[0] = static_cast<char>(code / 0x1000000u);
	out[1] = static_cast<char>(code / 0x10000u % 0x100u);
	out[2] = static_cast<char>(code / 0x100u % 0x100u);
	out[3] = static_cast<char>(code % 0x100u);
}

bool same(double a, double b)
{
	if (isnan(a) || isnan(b))
		return isnan(a) && isnan(b);
	return a == b && signbit(a) == signbit(b);
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	uint8_t in[1 + 4 + 4 + SMC_DATA_BYTES_SIZE] = {};
	memcpy(in, data, size < sizeof in ? size : sizeof in);

	smc_key_reading reading;
	switch (in[0] & 3) {
	case 0:
		reading.data_size = 2;
		break;
	case 1:
		reading.data_size = 4;
		break;
	default:
		reading.data_size = le32(in + 1);
		break;
	}
	std::string type(4, ' ');
	switch ((in[0] >> 2) & 3) {
	case 0:
		type = "flt ";
		break;
	case 1:
		type = "sp78";
		break;
	default:
		chars_of(le32(in + 5), &type[0]);
		break;
	}
	reading.data_type = static_cast<uint32_t>(static_cast<uint8_t>(type[0])) << 24 |
	                    static_cast<uint32_t>(static_cast<uint8_t>(type[1])) << 16 |
	                    static_cast<uint32_t>(static_cast<uint8_t>(type[2])) << 8 |
	                    static_cast<uint32_t>(static_cast<uint8_t>(type[3]));
	memcpy(reading.data_bytes, in + 9, SMC_DATA_BYTES_SIZE);

	double expected = 0.0;
	bool known = model::decode(reading.data_size, type.data(), reading.data_bytes, &expected);
	double got = -12345.0;
	bool decoded = smc_decode_celsius(&reading, &got);
	if (decoded != known)
		abort();
	if (known && !same(got, expected))
		abort();
	return 0;
}
