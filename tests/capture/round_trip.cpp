#include "round_trip.h"

#include <stdlib.h>
#include <string.h>

#include "expected_lines.h"
#include "gpu_keys.h"
#include "probe_run.h"
#include "profile_lines.h"
#include "run_checks.h"
#include "trace.h"

namespace {

/* The first line where two texts differ, both sides shown. */
template <typename Lines>
std::string first_difference(const Lines &a, const Lines &b)
{
	size_t i = 0;
	while (i < a.size() && i < b.size() && a[i] == b[i])
		i++;
	std::string text = "line " + std::to_string(i + 1) + ": ";
	text += i < a.size() ? "\"" + a[i] + "\"" : "(none)";
	text += " ~ ";
	text += i < b.size() ? "\"" + b[i] + "\"" : "(none)";
	return text;
}

bool starts(const std::string &line, const char *prefix)
{
	return line.compare(0, strlen(prefix), prefix) == 0;
}

/* The hottest reading and the count of one class, folded as the probes fold. */
struct tally {
	double max = 0;
	int count = 0;
	void add(double t)
	{
		if (count == 0 || t > max)
			max = t;
		count++;
	}
	std::string shown() const
	{
		char text[64];
		snprintf(text, sizeof text, "%.2f", max);
		return count ? text : "null";
	}
};

/* The two report lines, worked out from nothing but the capture's comments:
 * which lines say "accepted", the status the comments name, and the values
 * on the accepted lines. */
void lines_told_by(const std::string &capture, std::string *hid, std::string *smc)
{
	tally core, hotspot, soc, gpu_keys;
	std::string hid_status, smc_status;
	const std::string hid_failed = "# The sensors could not be listed: hidthermal reports ";
	for (const std::string &line : split_lines(capture)) {
		size_t comment = line.rfind("  # ");
		std::string said = comment == std::string::npos ? "" : line.substr(comment + 4);
		if (starts(line, hid_failed.c_str())) {
			hid_status =
				line.substr(hid_failed.size(), line.size() - hid_failed.size() - 1);
		} else if (starts(line, "hid ")) {
			size_t temp = line.rfind(" temp=", comment);
			double t = strtod(line.c_str() + temp + 6, nullptr);
			if (starts(said, "GPU core, accepted"))
				core.add(t);
			else if (starts(said, "GPU hotspot, accepted"))
				hotspot.add(t);
			else if (starts(said, "SoC, accepted"))
				soc.add(t);
		} else if (starts(line, "smc service=") && comment != std::string::npos) {
			smc_status = said.substr(said.rfind(' ') + 1);
		} else if (starts(line, "smc key=") && said.size() > 12 &&
		           said.compare(said.size() - 12, 12, " C, accepted") == 0) {
			gpu_keys.add(strtod(said.c_str(), nullptr));
		}
	}
	bool any = core.count + hotspot.count + soc.count > 0;
	if (hid_status.empty())
		hid_status = any ? "ok" : "no_readable_gpu_or_soc_sensor";
	else
		core = hotspot = soc = tally();
	*hid = hid_line(core.shown().c_str(), hotspot.shown().c_str(), soc.shown().c_str(),
	                core.count + hotspot.count, soc.count, hid_status.c_str());
	if (smc_status == "apple_smc_unavailable")
		*smc = SMC_LINE_UNAVAILABLE;
	else if (smc_status == "apple_smc_access_unavailable")
		*smc = SMC_LINE_ACCESS_UNAVAILABLE;
	else if (gpu_keys.count == 0)
		*smc = SMC_LINE_NOT_EXPOSED;
	else
		*smc = smc_line_ok(gpu_keys.shown().c_str(), gpu_keys.count);
}

/* Whether the capture's last two lines, the one for hidthermal (probe 0)
 * and then the one for keythermal, hold account as line probe. */
bool ends_with_accounts(const std::string &capture, int probe, const std::string &account)
{
	std::vector<std::string> lines = split_lines(capture);
	if (lines.size() < 2)
		return false;
	return lines[lines.size() - 2 + static_cast<size_t>(probe)] + "\n" == account;
}

/* A run of program on the machine profile describes, or on the built-in one. */
probe_run run_on(const char *program, const std::string *profile)
{
	return run_probe(program, profile != nullptr ? profile->c_str() : nullptr);
}

/* An injected failure ("fault exchange=N") is marked " fault" in the trace;
 * its capture makes it the key's reply mode, which the replayed machine gives
 * unmarked. Only that mark comes off, and only on the exchange's lines. */
std::vector<std::string> unmarked(std::vector<std::string> trace)
{
	const std::string mark = " fault";
	for (std::string &line : trace)
		if (starts_with_word(line, "IOConnectCallStructMethod") &&
		    line.size() > mark.size() &&
		    line.compare(line.size() - mark.size(), mark.size(), mark) == 0)
			line.resize(line.size() - mark.size());
	return trace;
}

/* The other keys a capture must list: the machine's keys that begin with T
 * or t and are not GPU keys, in its order; none without a service, or when
 * the machine's key count answers otherwise than with the number of keys. */
std::vector<std::string> other_keys(const std::vector<profile_line> &profile)
{
	std::vector<std::string> keys;
	for (const profile_line &line : profile)
		if (line.directive == "smc" && line.has("service") && line["service"] != "present")
			return keys;
	for (const std::string &key : listed_keys(profile)) {
		if (key == "#KEY")
			return {};
		bool gpu = false;
		for (const char *name : GPU_KEYS)
			gpu = gpu || key == name;
		if (!gpu && (key[0] == 'T' || key[0] == 't'))
			keys.push_back(key);
	}
	return keys;
}

/* The bytes of a UTF-8 character at text[at]: a well-formed sequence, or a
 * byte of its own. */
size_t character_size(const std::string &text, size_t at)
{
	unsigned char c = static_cast<unsigned char>(text[at]);
	size_t size = c >= 0xC2 && c <= 0xDF   ? 2
	              : c >= 0xE0 && c <= 0xEF ? 3
	              : c >= 0xF0 && c <= 0xF4 ? 4
	                                       : 1;
	if (size == 1 || at + size > text.size())
		return 1;
	unsigned char second = static_cast<unsigned char>(text[at + 1]);
	unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
	unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
	if (second < low || second > high)
		return 1;
	for (size_t i = at + 2; i < at + size; i++)
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
			return 1;
	return size;
}

/* The whole characters of name that fit in the 1024 bytes the capture reads. */
std::string cut_name(const std::string &name)
{
	size_t end = 0;
	while (end < name.size() && end + character_size(name, end) <= 1024)
		end += character_size(name, end);
	return name.substr(0, end);
}

/* What no probe reads, so that no replay can check it: the capture lists
 * every sensor of the matching as the machine has it (a name cut to the
 * whole characters of its first 1024 bytes), and every other key. */
::testing::AssertionResult lists_the_machine(const std::string &profile, const std::string &capture)
{
	std::vector<profile_line> machine = read_profile(profile);
	std::vector<profile_line> captured = read_profile(capture);
	std::vector<std::string> sensors;
	if (capture.find("# The sensors could not be listed") == std::string::npos)
		sensors = listed_sensors(machine);
	for (std::string &sensor : sensors) {
		size_t bar = sensor.rfind('|');
		if (sensor[0] == '"')
			sensor =
				"\"" + cut_name(sensor.substr(1, bar - 2)) + sensor.substr(bar - 1);
	}
	std::vector<std::string> seen = listed_sensors(captured);
	if (seen != sensors)
		return ::testing::AssertionFailure()
		       << "the capture lists other sensors, at " << first_difference(sensors, seen);
	if (profile.find("fault exchange=") != std::string::npos)
		return ::testing::AssertionSuccess();
	std::vector<std::string> keys = other_keys(machine);
	seen = other_keys(captured);
	if (seen != keys)
		return ::testing::AssertionFailure()
		       << "the capture lists other keys, at " << first_difference(keys, seen);
	return ::testing::AssertionSuccess();
}

} /* namespace */

::testing::AssertionResult round_trip(const std::string *profile, std::string *capture,
                                      bool fixed_point)
{
	probe_run captured = run_on(THERMALCAPTURE_PATH, profile);
	::testing::AssertionResult ok = clean_run(captured);
	if (!ok)
		return ::testing::AssertionFailure() << "thermalcapture: " << ok.message();
	*capture = captured.out;

	if (profile != nullptr && !(ok = lists_the_machine(*profile, *capture)))
		return ok;

	std::string told[2];
	lines_told_by(captured.out, &told[0], &told[1]);
	const char *const programs[2] = {HIDTHERMAL_PATH, KEYTHERMAL_PATH};
	for (int p = 0; p < 2; p++) {
		const char *name = p == 0 ? "hidthermal" : "keythermal";
		probe_run original = run_on(programs[p], profile);
		probe_run replayed = run_on(programs[p], capture);
		if (!(ok = clean_run(original)))
			return ::testing::AssertionFailure()
			       << name << " on the machine: " << ok.message();
		if (!(ok = clean_run(replayed)))
			return ::testing::AssertionFailure()
			       << name << " on the capture: " << ok.message();
		if (replayed.out != original.out)
			return ::testing::AssertionFailure()
			       << name << " prints " << original.out
			       << "on the machine, but on its capture " << replayed.out;
		/* In full, but for the mark of an injected exchange failure: the
		 * simulator's failed and short replies are the same on the machine
		 * and on its capture. */
		std::vector<std::string> expected = unmarked(original.trace);
		std::vector<std::string> seen = unmarked(replayed.trace);
		if (seen != expected)
			return ::testing::AssertionFailure()
			       << name << " makes other platform calls on the capture, at "
			       << first_difference(expected, seen);
		if (original.out != told[p])
			return ::testing::AssertionFailure()
			       << "the capture's comments tell " << told[p] << "but " << name
			       << " prints " << original.out;
		std::string account = "# " + std::string(name) + " prints: " + original.out;
		if (!ends_with_accounts(*capture, p, account))
			return ::testing::AssertionFailure()
			       << "the capture does not end with \"" << account << "\"";
	}

	/* Only a failure injected into one exchange of the run is beyond a
	 * profile: the capture says so, and its own capture cannot repeat it. */
	bool unreproducible = capture->find("no profile reproduces") != std::string::npos;
	bool injected = profile != nullptr && profile->find("fault exchange=") != std::string::npos;
	if (unreproducible && !injected)
		return ::testing::AssertionFailure()
		       << "the capture says a profile cannot reproduce "
		          "a machine that a profile describes";
	/* A listing that stopped otherwise than at the key count lists on a
	 * replay only the keys the capture kept, and stops elsewhere. */
	bool listing_cut = capture->find("\n# The listing stopped ") != std::string::npos;
	if (!fixed_point || unreproducible || listing_cut)
		return ::testing::AssertionSuccess();
	probe_run again = run_on(THERMALCAPTURE_PATH, capture);
	if (!(ok = clean_run(again)))
		return ::testing::AssertionFailure()
		       << "thermalcapture on its capture: " << ok.message();
	/* All but the first line, which holds the time of the capture. */
	std::vector<std::string> first = split_lines(*capture), second = split_lines(again.out);
	if (!first.empty() && !second.empty())
		first[0] = second[0] = "(the time of the capture)";
	if (first != second)
		return ::testing::AssertionFailure()
		       << "capturing the capture gives another profile, at "
		       << first_difference(first, second);
	return ::testing::AssertionSuccess();
}
