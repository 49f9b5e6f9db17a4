/* The programs' report lines as the tests expect them, written out in full
 * from the documented formats rather than by the programs' own code. */
#ifndef TESTS_SUPPORT_EXPECTED_LINES_H
#define TESTS_SUPPORT_EXPECTED_LINES_H

#include <stdio.h>

#include <string>

/* hidthermal's line; temperatures as they are printed ("52.50" or "null"). */
inline std::string hid_line(const char *core, const char *hotspot, const char *soc, int gpu_n,
                            int soc_n, const char *status)
{
	char buf[512];
	snprintf(buf, sizeof buf,
	         "{\"gpu_core_c\":%s,\"gpu_hotspot_c\":%s,\"soc_c\":%s,\"gpu_sensors\":%d,"
	         "\"soc_sensors\":%d,\"status\":\"%s\"}\n",
	         core, hotspot, soc, gpu_n, soc_n, status);
	return buf;
}

/* keythermal's lines, one for each status token. */
inline constexpr char SMC_LINE_UNAVAILABLE[] =
	"{\"status\":\"apple_smc_unavailable\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n";
inline constexpr char SMC_LINE_ACCESS_UNAVAILABLE[] =
	"{\"status\":\"apple_smc_access_unavailable\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n";
inline constexpr char SMC_LINE_NOT_EXPOSED[] =
	"{\"status\":\"gpu_smc_not_exposed\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n";

/* The line of a reading; the temperature as it is printed ("52.50"). */
inline std::string smc_line_ok(const char *celsius, int count)
{
	char buf[128];
	snprintf(buf, sizeof buf, "{\"status\":\"ok\",\"gpu_smc_c\":%s,\"gpu_sensor_count\":%d}\n",
	         celsius, count);
	return buf;
}

#endif
