#include "sensor_class.h"

#include <string>

#include <gtest/gtest.h>

/* A name of the given length ending with the keyword, padded in front. */
static std::string ending_at(const std::string &keyword, size_t end)
{
	return std::string(end - keyword.size(), 'x') + keyword;
}

TEST(Contains, FoldsAsciiCapitalsOnlyAndSearchesTheFirst255Bytes)
{
	std::string at255 = ending_at("gpu", 255);
	std::string at256 = ending_at("gpu", 256);
	std::string long_then_nothing = ending_at("gpu", 200) + std::string(400, 'y');
	struct {
		std::string name;
		const char *pattern;
		bool found;
	} cases[] = {
		{"GPU", "gpu", true},
		{"gPu die", "gpu", true},
		{"xyzgpu", "gpu", true},
		{"g p u", "gpu", false},
		{"", "gpu", false},
		{"anything", "", true},
		{"", "", true},
		{at255, "gpu", true},
		{at256, "gpu", false},
		{long_then_nothing, "gpu", true},
		/* the pattern is used as given, never folded */
		{"GPU", "GPU", false},
		/* only A to Z fold: the bytes around them stay as they are */
		{"@[`{", "@[`{", true},
		{"@[`{", "`{@[", false},
		/* fullwidth G P U and Cyrillic look-alikes are not ASCII */
		{"\xEF\xBC\xA7\xEF\xBC\xB0\xEF\xBC\xB5", "gpu", false},
		{"\xD0\xA0MU tdie", "pmu tdie", false},
		/* bytes of multi-byte sequences are copied unchanged */
		{"\xC3\x89gpu", "\xC3\x89gpu", true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(contains(c.name.c_str(), c.pattern), c.found)
			<< "name=\"" << c.name << "\" pattern=\"" << c.pattern << "\"";
}

TEST(ClassifySensor, AppliesTheKeywordListsWithTheirPrecedence)
{
	struct {
		std::string name;
		sensor_class expected;
	} cases[] = {
		{"GPU MTR Temp Sensor1", SENSOR_GPU_CORE},
		{"gPu TEMP", SENSOR_GPU_CORE},
		{"Graphics Processor die", SENSOR_GPU_CORE},
		{"GRAPHICS PROCESSOR DIE", SENSOR_GPU_CORE}, /* the one keyword with an "a" */
		{"gpu proximity", SENSOR_GPU_CORE},
		/* hotspot over core */
		{"GPU hotspot temp", SENSOR_GPU_HOTSPOT},
		{"gpu Hot Spot", SENSOR_GPU_HOTSPOT},
		{"Graphics Processor Junction", SENSOR_GPU_HOTSPOT},
		{"gpu hot-spot", SENSOR_NONE},
		{"gpu hot  spot", SENSOR_NONE},
		{"gpu hot-spot temp", SENSOR_GPU_CORE},
		/* either GPU class over SoC */
		{"GPU SoC temp", SENSOR_GPU_CORE},
		{"SOC GPU hotspot", SENSOR_GPU_HOTSPOT},
		/* "die" lies inside "tdie" */
		{"gpu PMU tdie", SENSOR_GPU_CORE},
		/* GPU family without hotspot or core keyword falls through */
		{"GPU soc", SENSOR_SOC},
		{"GPU pmu2 tdev", SENSOR_SOC},
		{"GPU fan", SENSOR_NONE},
		{"graphics processor", SENSOR_NONE},
		/* core keywords count only inside the GPU family */
		{"SOC MTR Temp Sensor0", SENSOR_SOC},
		{"temp", SENSOR_NONE},
		{"NAND die", SENSOR_NONE},
		{"proximity hotspot", SENSOR_NONE},
		{"PMU tdie1", SENSOR_SOC},
		{"pmu tdev7", SENSOR_SOC},
		{"PMU2 TDIE", SENSOR_SOC},
		{"pmu2 tdev", SENSOR_SOC},
		{"pmu  tdie", SENSOR_NONE},
		{"pmutdie", SENSOR_NONE},
		{"associate", SENSOR_SOC}, /* "soc" inside a word */
		{"graphics  processor temp", SENSOR_NONE},
		{"", SENSOR_NONE},
		{ending_at("gpu", 252) + "temp", SENSOR_NONE},     /* "temp" ends at byte 256 */
		{ending_at("gpu", 251) + "temp", SENSOR_GPU_CORE}, /* "temp" ends at byte 255 */
		{ending_at("soc", 256) + "gpu temp", SENSOR_NONE},
		{"\xEF\xBD\x87pu temp", SENSOR_NONE}, /* fullwidth g */
	};
	for (const auto &c : cases)
		EXPECT_EQ(classify_sensor(c.name.c_str()), c.expected)
			<< "name=\"" << c.name << "\"";
}
