/* Sensor names of any bytes and length, classified by the program and by a
 * plain restatement of the naming rules; the two must agree, and contains
 * must agree with a naive search for every keyword.
 *
 * Input: the name, up to the first zero byte. Whatever follows that zero
 * byte, up to the next one, is also tried as a pattern of its own. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "sensor_class.h"

namespace {

/* The name as the classifier sees it: at most 255 bytes, ASCII capitals
 * made small, every other byte as it is. */
std::string folded_name(const std::string &name)
{
	std::string out;
	for (size_t i = 0; i < name.size() && i < 255; i++) {
		unsigned char b = static_cast<unsigned char>(name[i]);
		if (b >= 'A' && b <= 'Z')
			b = static_cast<unsigned char>(b - 'A' + 'a');
		out.push_back(static_cast<char>(b));
	}
	return out;
}

/* Does word occur at some position of text? Every position is tried. */
bool occurs(const std::string &text, const std::string &word)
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

bool occurs_any(const std::string &text, const std::vector<std::string> &words)
{
	for (const std::string &w : words)
		if (occurs(text, w))
			return true;
	return false;
}

const std::vector<std::string> GPU = {"gpu", "graphics processor"};
const std::vector<std::string> HOTSPOT = {"hotspot", "hot spot", "junction"};
const std::vector<std::string> CORE = {"temp", "die", "proximity"};
const std::vector<std::string> SOC = {"soc", "pmu tdie", "pmu tdev", "pmu2 tdie", "pmu2 tdev"};

sensor_class model_class(const std::string &name)
{
	std::string s = folded_name(name);
	bool gpu = occurs_any(s, GPU);
	bool hotspot = occurs_any(s, HOTSPOT);
	bool core = occurs_any(s, CORE);
	bool soc = occurs_any(s, SOC);
	if (gpu && hotspot)
		return SENSOR_GPU_HOTSPOT;
	if (gpu && core)
		return SENSOR_GPU_CORE;
	if (soc)
		return SENSOR_SOC;
	return SENSOR_NONE;
}

/* A heap copy of exactly the string and its terminator, so that a read past
 * the terminator is caught. */
char *exact_copy(const std::string &s)
{
	char *p = static_cast<char *>(malloc(s.size() + 1));
	memcpy(p, s.data(), s.size());
	p[s.size()] = '\0';
	return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *bytes = reinterpret_cast<const char *>(data);
	const char *zero = static_cast<const char *>(memchr(bytes, 0, size));
	std::string name(bytes, zero != nullptr ? static_cast<size_t>(zero - bytes) : size);

	char *c_name = exact_copy(name);
	sensor_class got = classify_sensor(c_name);
	if (got != model_class(name))
		abort();

	std::string folded = folded_name(name);
	for (const std::vector<std::string> *list : {&GPU, &HOTSPOT, &CORE, &SOC})
		for (const std::string &word : *list)
			if (contains(c_name, word.c_str()) != occurs(folded, word))
				abort();

	if (zero != nullptr) {
		const char *rest = zero + 1;
		size_t rest_size = size - name.size() - 1;
		const char *end = static_cast<const char *>(memchr(rest, 0, rest_size));
		std::string pattern(rest, end != nullptr ? static_cast<size_t>(end - rest) : rest_size);
		char *c_pattern = exact_copy(pattern);
		/* The pattern is used as given: a capital in it never matches. */
		if (contains(c_name, c_pattern) != occurs(folded, pattern))
			abort();
		free(c_pattern);
	}
	free(c_name);
	return 0;
}
