/* Writing machine profiles for the simulated platform from fuzz input. */
#ifndef FUZZ_FUZZ_PROFILE_H
#define FUZZ_FUZZ_PROFILE_H

#include <stdio.h>

#include <string>

namespace fuzz_profile {

/* Any bytes as a quoted profile value: printable ASCII as it is, every other
 * byte, the quote and the backslash as \xHH. */
inline std::string quoted(const std::string &bytes)
{
	std::string out = "\"";
	for (char c : bytes) {
		unsigned char b = static_cast<unsigned char>(c);
		if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
			out.push_back(c);
		} else {
			char escape[5];
			snprintf(escape, sizeof escape, "\\x%02x", b);
			out += escape;
		}
	}
	return out + "\"";
}

} /* namespace fuzz_profile */

#endif
