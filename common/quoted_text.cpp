#include "quoted_text.h"

size_t quoted_byte(unsigned char byte, char text[QUOTED_BYTE_MAX])
{
	static const char HEX[] = "0123456789abcdef";
	if (byte == '"' || byte == '\\') {
		text[0] = '\\';
		text[1] = static_cast<char>(byte);
		return 2;
	}
	if (byte >= 0x20 && byte < 0x7F) {
		text[0] = static_cast<char>(byte);
		return 1;
	}
	text[0] = '\\';
	text[1] = 'x';
	text[2] = HEX[byte >> 4];
	text[3] = HEX[byte & 0xF];
	return 4;
}
