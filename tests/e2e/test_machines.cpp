/* Both programs as built, on the real Apple-silicon machines in
 * simulator/profiles/machines: each profile replays one machine's published
 * sensor readings, and each line below was worked out from the profile by
 * the programs' naming and range rules. */
#include <string>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "files.h"
#include "run_checks.h"

struct machine_case {
	const char *profile;
	std::string hid;
	std::string smc;
};

static const std::string NO_HID_SENSOR =
	hid_line("null", "null", "null", 0, 0, "no_readable_gpu_or_soc_sensor");

TEST(RealMachines, EachProfileGivesTheLinesItsReadingsMake)
{
	const machine_case cases[] = {
		/* GPU MTR sensors are GPU core; PMGR SOC, SOC MTR, PMU tdie and
	         * tdev count as SoC, tdev4/5 at -21.7 rejected; no probed key. */
		{"m1.profile", hid_line("30.00", "null", "32.20", 2, 19, "ok"),
	         SMC_LINE_NOT_EXPOSED},
		/* Eight PMU tdie; Tg05 Tg0D Tg0K Tg0L Tg0T, TG0H is "ioft". */
		{"m1-pro-max.profile", hid_line("null", "null", "38.00", 0, 8, "ok"),
	         smc_line_ok("45.74", 5)},
		{"m1-ultra.profile", NO_HID_SENSOR, smc_line_ok("42.24", 6)},
		{"m2.profile", NO_HID_SENSOR, smc_line_ok("35.77", 2)},
		/* tdie0..10 and tdev1..8; PMU tcal, TP* and noname match no class. */
		{"m2-max.profile", hid_line("null", "null", "38.20", 0, 19, "ok"),
	         smc_line_ok("36.85", 24)},
		{"m3.profile", NO_HID_SENSOR, smc_line_ok("44.20", 2)},
		/* Tg0v reads 38.19 but is not probed; Tg05's 38.16 is the hottest. */
		{"m3-pro.profile", hid_line("null", "null", "41.70", 0, 18, "ok"),
	         smc_line_ok("38.16", 13)},
		{"m3-max.profile", NO_HID_SENSOR, smc_line_ok("41.13", 24)},
	};
	for (const machine_case &c : cases) {
		SCOPED_TRACE(c.profile);
		std::string text = read_file(std::string(MACHINES_DIR) + "/" + c.profile);
		ASSERT_FALSE(text.empty());

		probe_run hid = run_probe(HIDTHERMAL_PATH, text);
		EXPECT_TRUE(clean_run(hid));
		EXPECT_EQ(c.hid, hid.out);

		probe_run smc = run_probe(KEYTHERMAL_PATH, text);
		EXPECT_TRUE(clean_run(smc));
		EXPECT_EQ(c.smc, smc.out);
	}
}
