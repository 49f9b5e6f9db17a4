/* Plain restatements of the programs' rules, for the fuzzers to check the
 * programs against. They are written for obviousness, not speed, and share
 * no code with the programs. */
#ifndef FUZZ_MODELS_H
#define FUZZ_MODELS_H

#include <math.h>
#include <stdint.h>

#include <string>

namespace model {

enum name_class { NONE, GPU_CORE, GPU_HOTSPOT, SOC };

/* The name as the classifier sees it: at most 255 bytes, ending early at a
 * zero byte, with ASCII capitals made small and every other byte kept. */
inline std::string folded_name(const std::string &name)
{
	std::string out;
	for (size_t i = 0; i < name.size() && i < 255; i++) {
		unsigned char b = static_cast<unsigned char>(name[i]);
		if (b == 0)
			break;
		if (b >= 'A' && b <= 'Z')
			b = static_cast<unsigned char>(b - 'A' + 'a');
		out.push_back(static_cast<char>(b));
	}
	return out;
}

/* Does word occur at some position of text? Every position is tried. */
inline bool occurs(const std::string &text, const std::string &word)
{
	for (size_t start = 0; start + word.size() <= text.size(); start++) {
		bool all_equal = true;
		for (size_t k = 0; k < word.size(); k++)
			if (text[start + k] != word[k])
				all_equal = false;
		if (all_equal)
			return true;
	}
	return false;
}

/* The keyword lists, each ending with a null entry. */
inline const char *const GPU_WORDS[] = {"gpu", "graphics processor", nullptr};
inline const char *const HOTSPOT_WORDS[] = {"hotspot", "hot spot", "junction", nullptr};
inline const char *const CORE_WORDS[] = {"temp", "die", "proximity", nullptr};
inline const char *const SOC_WORDS[] = {"soc",       "pmu tdie",  "pmu tdev",
                                        "pmu2 tdie", "pmu2 tdev", nullptr};

inline bool occurs_any(const std::string &text, const char *const *words)
{
	for (; *words != nullptr; words++)
		if (occurs(text, *words))
			return true;
	return false;
}

/* Hotspot beats core, both beat SoC, and core and hotspot words count only
 * in a GPU name. */
inline name_class classify(const std::string &name)
{
	std::string s = folded_name(name);
	bool gpu = occurs_any(s, GPU_WORDS);
	bool hotspot = occurs_any(s, HOTSPOT_WORDS);
	bool core = occurs_any(s, CORE_WORDS);
	bool soc = occurs_any(s, SOC_WORDS);
	if (gpu && hotspot)
		return GPU_HOTSPOT;
	if (gpu && core)
		return GPU_CORE;
	if (soc)
		return SOC;
	return NONE;
}

/* IEEE 754 single precision from its fields; b[3] holds the sign and the
 * top of the exponent, b[0] the bottom of the fraction. */
inline double single_from_bytes(const uint8_t *b)
{
	uint32_t bits = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
	                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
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
inline double sp78_from_bytes(const uint8_t *b)
{
	int high = b[0] < 128 ? b[0] : b[0] - 256;
	return high + b[1] / 256.0;
}

/* A size and type the programs decode: "flt " with 4 bytes, "sp78" with 2.
 * type holds the four characters in reading order. */
inline bool decode(uint32_t size, const char type[4], const uint8_t *bytes, double *celsius)
{
	if (size == 4 && std::string(type, 4) == "flt ") {
		*celsius = single_from_bytes(bytes);
		return true;
	}
	if (size == 2 && std::string(type, 4) == "sp78") {
		*celsius = sp78_from_bytes(bytes);
		return true;
	}
	return false;
}

/* The hottest accepted reading and how many were accepted; the first
 * reading stays until a strictly greater one comes. */
struct tally {
	bool any = false;
	double max = 0.0;
	unsigned count = 0;

	void add(double t)
	{
		if (!any || t > max)
			max = t;
		any = true;
		count++;
	}
};

inline bool within(double t, double low, double high)
{
	return !isnan(t) && !isinf(t) && t >= low && t <= high;
}

} /* namespace model */

#endif
