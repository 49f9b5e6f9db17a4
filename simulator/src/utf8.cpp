/* The one reading of UTF-8 in the simulator: a string's characters, and
 * whether a profile's name is one a Mac can give. */
#include "sim_internal.h"

namespace {

bool continuation(unsigned char c)
{
	return (c & 0xC0) == 0x80;
}

} /* namespace */

size_t sim_utf8_character_size(const unsigned char *bytes, size_t left)
{
	unsigned char c = bytes[0];
	size_t size = c >= 0xC2 && c <= 0xDF   ? 2
	              : c >= 0xE0 && c <= 0xEF ? 3
	              : c >= 0xF0 && c <= 0xF4 ? 4
	                                       : 1;
	if (size == 1 || size > left)
		return 1;
	/* The second byte's range rules out overlong forms, surrogates and
	 * values past U+10FFFF. */
	unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
	unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
	if (bytes[1] < low || bytes[1] > high)
		return 1;
	for (size_t i = 2; i < size; ++i)
		if (!continuation(bytes[i]))
			return 1;
	return size;
}
