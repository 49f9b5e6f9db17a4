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

#include "models.h"
#include "sensor_class.h"

namespace {

sensor_class program_class(model::name_class c)
{
	switch (c) {
	case model::GPU_CORE:
		return SENSOR_GPU_CORE;
	case model::GPU_HOTSPOT:
		return SENSOR_GPU_HOTSPOT;
	case model::SOC:
		return SENSOR_SOC;
	case model::NONE:
		break;
	}
	return SENSOR_NONE;
}

/* A heap copy of exactly the string and its terminator, so that a read past
 * the terminator is caught. */
char *exact_copy(const std::string &s)
{
	char *p = static_cast<char *>(malloc(s.size() + 1));
	if (p == nullptr)
		abort();
	memcpy(p, s.data(), s.size());
	p[s.size()] = '\0';
	return p;
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string input(reinterpret_cast<const char *>(data), size);
	const size_t zero = input.find('\0');
	const std::string name = input.substr(0, zero);

	char *c_name = exact_copy(name);
	if (classify_sensor(c_name) != program_class(model::classify(name)))
		abort();

	const std::string folded = model::folded_name(name);
	for (const char *const *list :
	     {model::GPU_WORDS, model::HOTSPOT_WORDS, model::CORE_WORDS, model::SOC_WORDS})
		for (const char *const *word = list; *word != nullptr; word++)
			if (contains(c_name, *word) != model::occurs(folded, *word))
				abort();

	if (zero != std::string::npos) {
		const std::string rest = input.substr(zero + 1);
		const std::string pattern = rest.substr(0, rest.find('\0'));
		char *c_pattern = exact_copy(pattern);
		/* The pattern is used as given: a capital in it never matches. */
		if (contains(c_name, c_pattern) != model::occurs(folded, pattern))
			abort();
		free(c_pattern);
	}
	free(c_name);
	return 0;
}
