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

/* Each list ends with a null entry. */
const char *const GPU[] = {"gpu", "graphics processor", nullptr};
const char *const HOTSPOT[] = {"hotspot", "hot spot", "junction", nullptr};
const char *const CORE[] = {"temp", "die", "proximity", nullptr};
const char *const SOC[] = {"soc", "pmu tdie", "pmu tdev", "pmu2 tdie", "pmu2 tdev", nullptr};

bool occurs_any(const std::string &text, const char *const *words)
{
	for (; *words != nullptr; words++)
		if (occurs(text, *words))
			return true;
	return false;
}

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
	const std::string input(reinterpret_cast<const char *>(data), size);
	const size_t zero = input.find('\0');
	const std::string name = input.substr(0, zero);

	char *c_name = exact_copy(name);
	sensor_class got = classify_sensor(c_name);
	if (got != model_class(name))
		abort();

	std::string folded = folded_name(name);
	for (const char *const *list : {GPU, HOTSPOT, CORE, SOC})
		for (const char *const *word = list; *word != nullptr; word++)
			if (contains(c_name, *word) != occurs(folded, *word))
				abort();

	if (zero != std::string::npos) {
		const std::string rest = input.substr(zero + 1);
		const std::string pattern = rest.substr(0, rest.find('\0'));
		char *c_pattern = exact_copy(pattern);
		/* The pattern is used as given: a capital in it never matches. */
		if (contains(c_name, c_pattern) != occurs(folded, pattern))
			abort();
		free(c_pattern);
	}
	free(c_name);
	return 0;
}
