/*
 * Turns a key's raw bytes into degrees, choosing the format by size and type together; any other
 * pair returns false and leaves the output untouched.
 */
#include "smc_decode.h"

#include <string.h>

bool smc_decode_celsius(const smc_key_reading *reading, double *celsius)
{
	const uint8_t *b = reading->data_bytes;

	if (reading->data_size == 4 && reading->data_type == SMC_TYPE_FLT) {
		/* IEEE single precision, least significant byte first */
		uint32_t bits = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
		                static_cast<uint32_t>(b[2]) << 16 |
		                static_cast<uint32_t>(b[3]) << 24;
		float value;
		memcpy(&value, &bits, sizeof value);
		*celsius = static_cast<double>(value);
		return true;
	}
	if (reading->data_size == 2 && reading->data_type == SMC_TYPE_SP78) {
		/* signed 16-bit, high byte first, in 1/256 degrees */
		int v = b[0] * 256 + b[1];
		// Two's complement by hand: bytes FF 80 give 65408, less 65536 is -128, so -0.5 degrees.
		if (v >= 0x8000)
			v -= 0x10000;
		*celsius = v / 256.0;
		return true;
	}
	return false;
}
