/* What the capture says, word for word: its first line, the verdict after
 * each sensor and GPU key, the notes on what a line does not hold, why the
 * key listing stopped, and an empty or failed sensor list. */
#include <string.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_generator.h"
#include "probe_run.h"
#include "run_checks.h"
#include "trace.h"

namespace {

probe_run capture_of(const std::string &machine)
{
	probe_run run = run_probe(THERMALCAPTURE_PATH, machine);
	EXPECT_TRUE(clean_run(run)) << machine.substr(0, 300);
	return run;
}

/* The lines of the capture from the line that starts with first to the
 * next blank line or the end, each with its newline. */
std::string section(const std::string &capture, const std::string &first)
{
	size_t start = capture.find("\n" + first);
	if (start == std::string::npos)
		return "(no line " + first + ")\n" + capture;
	size_t end = capture.find("\n\n", start + 1);
	return capture.substr(start + 1,
	                      end == std::string::npos ? std::string::npos : end - start);
}

const char HID_HEADING[] = "# HID temperature sensors: the services of usage page 0xFF00 and "
			   "usage 5, in the order listed.\n";

/* In UTC whatever the local time zone (a POSIX zone, with no time zone
 * database needed). */
TEST(CaptureComments, FirstLineGivesTheVersionAndTheTimeInUtc)
{
	probe_request request;
	request.program = THERMALCAPTURE_PATH;
	request.settings = {"TZ=XYZ-5:30"};
	time_t before = time(nullptr);
	probe_run run = run_probe(request);
	time_t after = time(nullptr);
	ASSERT_TRUE(clean_run(run));
	const std::string prefix = "# thermalcapture 0.1.0, captured ";
	ASSERT_EQ(run.out.compare(0, prefix.size(), prefix), 0) << run.out.substr(0, 80);
	std::string stamp = run.out.substr(prefix.size(), run.out.find('\n') - prefix.size());
	struct tm utc = {};
	const char *end = strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
	ASSERT_TRUE(end != nullptr && *end == '\0') << stamp;
	time_t when = timegm(&utc);
	EXPECT_GE(when, before) << stamp;
	EXPECT_LE(when, after) << stamp;
	size_t second = run.out.find('\n') + 1;
	EXPECT_EQ(run.out.substr(second, run.out.find("\n# Mac model") + 1 - second),
	          "# A machine profile written by thermalcapture: the HID temperature sensors "
	          "and\n# AppleSMC keys of this machine as hidthermal and keythermal read them. "
	          "On\n# Linux, THERMAL_SIM_PROFILE=FILE build/bin/hidthermal (or keythermal) "
	          "replays\n# it. The comment after a line says what the program makes of it.\n");
}

/* The controller's part as the service answers: absent, refused or there,
 * with the headings of its parts. */
TEST(CaptureComments, AppleSmcSectionSaysWhatKeythermalReports)
{
	const struct {
		const char *machine;
		const char *written;
	} cases[] = {
		{"smc service=absent\n", "# AppleSMC.\nsmc service=absent  # keythermal reports "
	                                 "apple_smc_unavailable\n"},
		{"smc service=refused\n", "# AppleSMC.\nsmc service=refused  # keythermal reports "
	                                  "apple_smc_access_unavailable\n"},
		{"smc key=TC0P type=\"flt \" bytes=00002842\n",
	         "# AppleSMC.\nsmc service=present\n\n# The 46 GPU keys keythermal reads, in its "
	         "order.\n# Tg0U: not known to the controller\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.machine);
		std::string capture = capture_of(c.machine).out;
		size_t start = capture.find("# AppleSMC.");
		ASSERT_NE(start, std::string::npos) << capture;
		EXPECT_EQ(capture.substr(start, strlen(c.written)), c.written);
	}
}

/* Every verdict hidthermal can reach, and the bytes of a name written as
 * the manual page says: \\, \" and \xHH for every byte not printable. */
TEST(CaptureComments, EachSensorSaysWhatHidthermalMakesOfIt)
{
	const std::string long_gpu = "GPU die " + std::string(292, 'y');
	const std::string just_too_long = "GPU die " + std::string(248, 'y');
	const std::string machine =
		"hid product=\"GPU MTR Temp Sensor1\" temp=48.25\n"
		"hid product=\"GPU Hotspot\" temp=nan\n"
		"hid product=\"GPU Hotspot 2\" temp=115.5\n"
		"hid product=\"gpu die\" temp=-0.5\n"
		"hid product=\"GPU die\" temp=none\n"
		"hid product=\"SOC MTR Temp Sensor0\" temp=44.0\n"
		"hid product=\"NAND CH0 temp\" temp=36.0\n"
		"hid product=\"\\x7f\\x01\\\"q\\\\\\xc3\\xbf pmu tdie1\" temp=41.5\n"
		"hid product=number temp=61.0\n"
		"hid product=none temp=50.0\n"
		"hid product=" +
		quoted(long_gpu) + " temp=51.5\nhid product=" + quoted(just_too_long) +
		" temp=52.5\n"
		"hid product=\"GPU other usage\" temp=52 usage=6\n"
		"smc service=absent\n";
	EXPECT_EQ(
		section(capture_of(machine).out, HID_HEADING),
		std::string(HID_HEADING) +
			"hid product=\"GPU MTR Temp Sensor1\" temp=48.25  # GPU core, accepted\n"
			"hid product=\"GPU Hotspot\" temp=nan  # GPU hotspot, not finite\n"
			"hid product=\"GPU Hotspot 2\" temp=115.5  # GPU hotspot, out of range\n"
			"hid product=\"gpu die\" temp=-0.5  # GPU core, out of range\n"
			"hid product=\"GPU die\" temp=none  # GPU core, no temperature event\n"
			"hid product=\"SOC MTR Temp Sensor0\" temp=44.0  # SoC, accepted\n"
			"hid product=\"NAND CH0 temp\" temp=36.0  # unclassified: not read\n"
			"hid product=\"\\x7f\\x01\\\"q\\\\\\xc3\\xbf pmu tdie1\" temp=41.5  # SoC, "
			"accepted\n"
			"hid product=number temp=61.0  # the Product is not a name: not read\n"
			"hid product=none temp=50.0  # no Product: not read\n"
			"hid product=\"" +
			long_gpu +
			"\" temp=51.5  # a name of 300 bytes, more than the 255 hidthermal "
			"reads: it reads an empty name, never classified, not counted\n"
			"hid product=\"" +
			just_too_long +
			"\" temp=52.5  # a name of 256 bytes, more than the 255 hidthermal "
			"reads: it reads an empty name, never classified, not counted\n");
}

TEST(CaptureComments, ServicesPastTheOnesHidthermalVisitsSaySo)
{
	std::string capture = capture_of("hid product=\"NAND\" temp=30 repeat=511\n"
	                                 "hid product=\"GPU die\" temp=50 repeat=2\n")
	                              .out;
	EXPECT_NE(capture.find("\nhid product=\"GPU die\" temp=50.0  # GPU core, accepted\n"
	                       "hid product=\"GPU die\" temp=50.0  # past the 512 services "
	                       "hidthermal visits\n\n"),
	          std::string::npos)
		<< capture.substr(capture.size() > 600 ? capture.size() - 600 : 0);
}

/* The sensor list as the open left it: empty, or a failed stage, whose
 * comment names the status hidthermal then prints. */
TEST(CaptureComments, AnEmptyOrFailedSensorListSaysWhatHidthermalReports)
{
	const struct {
		const char *machine;
		const char *written;
	} cases[] = {
		{"hid product=\"GPU die\" temp=50 page=0xff01\n",
	         "# No sensor was listed: hidthermal reports no_readable_gpu_or_soc_sensor.\n"},
		{"fault dlopen\n",
	         "# The sensors could not be listed: hidthermal reports iokit_unavailable.\n"
	         "fault dlopen  # IOKit could not be loaded\n"},
		{"fault dlsym=IOHIDEventGetFloatValue\nfault dlsym=IOHIDEventSystemClientCreate\n",
	         "# The sensors could not be listed: hidthermal reports iohid_symbols_unavailable.\n"
	         "fault dlsym=IOHIDEventSystemClientCreate  # not found in IOKit\n"
	         "fault dlsym=IOHIDEventGetFloatValue  # not found in IOKit\n"},
		{"fault client\n",
	         "# The sensors could not be listed: hidthermal reports iohid_client_unavailable.\n"
	         "fault client  # the event-system client could not be created\n"},
		{"fault number=1\nfault number=2\n",
	         "# The sensors could not be listed: hidthermal reports matching_failed.\n"
	         "fault number=1  # the usage page number could not be made\n"
	         "fault number=2  # the usage number could not be made\n"},
		{"fault dictionary\n",
	         "# The sensors could not be listed: hidthermal reports matching_failed.\n"
	         "fault dictionary  # the matching dictionary could not be made\n"},
		{"fault services\n",
	         "# The sensors could not be listed: hidthermal reports sensors_unavailable.\n"
	         "fault services  # the list of services could not be copied\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.machine);
		EXPECT_EQ(section(capture_of(c.machine).out, HID_HEADING),
		          std::string(HID_HEADING) + c.written);
	}
}

/* A failed call at each fallible call of a run: the verdict tells what
 * hidthermal read, and the notes say where the line or hidthermal's name is
 * not the machine's. */
TEST(CaptureComments, FailedCallsWhileReadingASensorAreTold)
{
	const std::string machine = "hid product=\"GPU die\" temp=50\nsmc service=absent\n";
	probe_run whole = capture_of(machine);
	long calls = fallible_count(whole.trace);
	std::set<std::string> verdicts, notes;
	for (long n = 1; n <= calls; n++) {
		std::string capture =
			capture_of(machine + "fault call=" + std::to_string(n) + "\n").out;
		for (const std::string &line : split_lines(capture)) {
			if (line.find("hid ") == 0)
				verdicts.insert(line.substr(line.find("  # ") + 4));
			if (line.find("# The name above") == 0 ||
			    line.find("# hidthermal was") == 0)
				notes.insert(line);
		}
	}
	EXPECT_EQ(verdicts, (std::set<std::string>{
				    "GPU core, accepted",
				    "GPU core, no temperature event",
				    "no Product: not read",
				    "unclassified: not read",
			    }));
	EXPECT_EQ(notes,
	          (std::set<std::string>{
			  "# The name above did not convert whole to UTF-8: the line holds the 0 "
			  "bytes of its first 0 of 7 UTF-16 units.",
			  "# hidthermal was given the name \"GPU die\" instead, which no profile "
			  "reproduces.",
			  "# hidthermal was given the name \"\" instead, which no profile "
			  "reproduces.",
		  }));
}

/* Every verdict keythermal can reach on a GPU key a profile can give; an
 * infinity reaches it only through a key of type flt. */
TEST(CaptureComments, EachGpuKeySaysWhatKeythermalMakesOfIt)
{
	const std::string machine = "smc key=Tg0U type=\"flt \" bytes=00004442\n"
				    "smc key=Tg0X type=\"flt \" bytes=0000c07f\n"
				    "smc key=Tg0d type=sp78 bytes=7fff\n"
				    "smc key=Tg0j type=sp78 bytes=0900\n"
				    "smc key=Tg0k type=ui32 bytes=00004442\n"
				    "smc key=Tg0G type=\"flt \" bytes=00004442 read=fail\n"
				    "smc key=Tg1U type=\"flt \" bytes=00004442 info=short\n"
				    "smc key=Tg1Y type=\"flt \" bytes=00004442 read=result:0x85\n"
				    "smc key=Tg1g type=\"flt \" bytes=\"\" size=33\n"
				    "smc key=Tg1c type=\"flt \" bytes=0000807f\n"
				    "smc key=Tg1k type=\"flt \" bytes=000080ff\n";
	std::string gpu = section(capture_of(machine).out, "# The 46 GPU keys");
	for (const char *line : {
		     "smc key=Tg0U type=\"flt \" bytes=00004442  # 49.0 C, accepted\n",
		     "smc key=Tg0X type=\"flt \" bytes=0000c07f  # nan C, not finite\n",
		     "smc key=Tg0d type=sp78 bytes=7fff  # 127.99609375 C, out of range\n",
		     "smc key=Tg0j type=sp78 bytes=0900  # 9.0 C, out of range\n",
		     "smc key=Tg0k type=ui32 bytes=00004442  # wrong type or size\n",
		     "smc key=Tg0G type=\"flt \" bytes=\"\" size=4 read=fail  # read failed "
		     "(0xe00002bc)\n",
		     "smc key=Tg1U type=\"flt \" bytes=\"\" size=4 info=short  # key information "
		     "reply of 40 bytes\n",
		     "smc key=Tg1Y type=\"flt \" bytes=00004442 read=result:0x85  # read result "
		     "0x85\n",
		     "smc key=Tg1g type=\"flt \" bytes=\"\" size=33  # size 33: not read\n",
		     "smc key=Tg1c type=\"flt \" bytes=0000807f  # inf C, not finite\n",
		     "smc key=Tg1k type=\"flt \" bytes=000080ff  # -inf C, not finite\n",
		     "# Tg0g: not known to the controller\n",
	     })
		EXPECT_NE(gpu.find(line), std::string::npos) << line << "in\n" << gpu;
}

/* The listing by index ends at the count "#KEY" gives, or stops by itself:
 * at a failed reply, a zero key, a key met again (listed=2 puts it at two
 * indices), or the bound.
 * Past the bound, the keys at indices 8191 (the last asked for) and 8192
 * (the first not asked for) begin with T, so that the capture lists the one
 * and not the other. */
TEST(CaptureComments, KeyListingSaysWhyItStopped)
{
	std::string many;
	for (int i = 0; i < 8193; i++) {
		char key[48];
		snprintf(key, sizeof key, "smc key=%c%03x type=\"ui8 \" bytes=01\n",
		         i == 8190 || i == 8191 ? 'T' : 'K' + (i >> 12), i & 0xfff);
		many += key;
	}
	const struct {
		std::string machine;
		const char *written;
	} cases[] = {
		{"smc key=TC0P type=\"flt \" bytes=00002842\n",
	         "# The listing ended at the count \"#KEY\" gives.\n"},
		{"smc key=TC0P type=\"flt \" bytes=00002842\n"
	         "smc key=\"#KEY\" type=ui32 bytes=00000003\n",
	         "# The listing stopped at index 2 of the 3 keys \"#KEY\" counts: the key result "
	         "0x84.\n"},
		{"smc key=TC0P type=\"flt \" bytes=00002842\n"
	         "smc key=\"\\x00\\x00\\x00\\x00\" type=\"ui8 \" bytes=00\n"
	         "smc key=TC1P type=\"flt \" bytes=00002842\n",
	         "# The listing stopped at index 1 of the 3 keys \"#KEY\" counts: the key there is "
	         "0.\n"},
		{"smc key=TC0P type=\"flt \" bytes=00002842 listed=2\n"
	         "smc key=TC1P type=\"flt \" bytes=00002842\n",
	         "# The listing stopped at index 1 of the 3 keys \"#KEY\" counts: TC0P again, as at "
	         "index 0.\n"},
		{"smc key=\"#KEY\" type=ui32 bytes=ffffffff\n" + many,
	         "# The listing stopped after 8192 indices, the most it asks for, of the "
	         "4294967295 keys \"#KEY\" counts.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.machine.substr(0, 200));
		std::string other = section(capture_of(c.machine).out, "# Other keys");
		ASSERT_GT(other.size(), 0u);
		size_t last = other.rfind('\n', other.size() - 2);
		EXPECT_EQ(other.substr(last + 1), c.written) << other.substr(0, 400);
	}
	std::string other =
		section(capture_of("smc key=\"#KEY\" type=ui32 bytes=ffffffff\n" + many).out,
	                "# Other keys");
	EXPECT_NE(other.find("\nsmc key=Tffe "), std::string::npos) << "index 8191 was not listed";
	EXPECT_EQ(other.find("\nsmc key=Tfff "), std::string::npos) << "index 8192 was listed";
}

} /* namespace */
