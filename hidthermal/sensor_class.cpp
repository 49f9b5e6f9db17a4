/*
 * Sorts a sensor by its name alone, searching it for the keywords of null-terminated lists, where
 * the order of the tests settles names that match several.
 */
#include "sensor_class.h"

#include <string.h>

static const char *const GPU_FAMILY_KEYWORDS[] = {"gpu", "graphics processor", nullptr};
static const char *const GPU_HOTSPOT_KEYWORDS[] = {"hotspot", "hot spot", "junction", nullptr};
static const char *const GPU_CORE_KEYWORDS[] = {"temp", "die", "proximity", nullptr};
static const char *const SOC_KEYWORDS[] = {
	"soc", "pmu tdie", "pmu tdev", "pmu2 tdie", "pmu2 tdev", nullptr,
};

bool contains(const char *name, const char *pattern)
{
	char lower[NAME_BUF_SIZE];
	size_t i;

	// Stops one short of the buffer so the terminator always fits.
	for (i = 0; i < NAME_BUF_SIZE - 1 && name[i] != '\0'; i++) {
		char c = name[i];
		lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
	}
	lower[i] = '\0';
	return strstr(lower, pattern) != nullptr;
}

static bool contains_any(const char *name, const char *const *keywords)
{
	for (; *keywords != nullptr; keywords++)
		if (contains(name, *keywords))
			return true;
	return false;
}

sensor_class classify_sensor(const char *name)
{
	if (contains_any(name, GPU_FAMILY_KEYWORDS)) {
		// Hotspot goes before core: "GPU Die Hotspot" also contains "die".
		if (contains_any(name, GPU_HOTSPOT_KEYWORDS))
			return SENSOR_GPU_HOTSPOT;
		if (contains_any(name, GPU_CORE_KEYWORDS))
			return SENSOR_GPU_CORE;
	}
	// Reached too by GPU names that matched neither list, so "GPU SOC" is SENSOR_SOC.
	if (contains_any(name, SOC_KEYWORDS))
		return SENSOR_SOC;
	return SENSOR_NONE;
}
