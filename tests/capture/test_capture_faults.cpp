/* Failures of the platform on the captured machine: a fault that names a
 * call stops the same stage of the capture, which writes that fault line;
 * a fault counted by call number is not a property of the machine, and the
 * capture still writes a profile that loads. */
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "probe_run.h"
#include "round_trip.h"
#include "run_checks.h"
#include "trace.h"

namespace {

std::vector<std::string> fault_lines(const std::string &capture)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while ((start = capture.find("\nfault ", start)) != std::string::npos) {
		size_t end = capture.find_first_of("\n ", start + 7);
		lines.push_back(capture.substr(start + 1, end - start - 1));
		start = end;
	}
	return lines;
}

TEST(CaptureFaults, NamedFaultBecomesItsOwnLine)
{
	const struct {
		const char *profile_faults;
		std::vector<std::string> written;
	} cases[] = {
		{"fault dlopen\n", {"fault dlopen"}},
		{"fault dlsym=IOHIDEventSystemClientCreate\n",
	         {"fault dlsym=IOHIDEventSystemClientCreate"}},
		{"fault dlsym=IOHIDEventGetFloatValue\nfault dlsym=IOHIDServiceClientCopyProperty\n",
	         {"fault dlsym=IOHIDServiceClientCopyProperty",
	          "fault dlsym=IOHIDEventGetFloatValue"}},
		{"fault dlsym=CFRelease\n", {}},
		{"fault client\n", {"fault client"}},
		{"fault number=1\n", {"fault number=1"}},
		{"fault number=2\n", {"fault number=2"}},
		{"fault number=1\nfault number=2\n", {"fault number=1", "fault number=2"}},
		{"fault dictionary\n", {"fault dictionary"}},
		{"fault services\n", {"fault services"}},
		/* Only the stage that failed first can be seen. */
		{"fault dlopen\nfault services\n", {"fault dlopen"}},
		{"fault number=2\nfault dictionary\n", {"fault number=2"}},
	};
	const std::string machine = "hid product=\"GPU die\" temp=50\n"
				    "hid product=\"SOC MTR Temp Sensor0\" temp=40\n"
				    "smc key=Tg0U type=\"flt \" bytes=00004442\n";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.profile_faults);
		std::string profile = machine + c.profile_faults, capture;
		EXPECT_TRUE(round_trip(&profile, &capture));
		EXPECT_EQ(fault_lines(capture), c.written) << capture;
		/* The SMC part does not depend on the HID event system. */
		EXPECT_NE(capture.find(
				  "smc key=Tg0U type=\"flt \" bytes=00004442  # 49.0 C, accepted"),
		          std::string::npos);
	}
}

/* exchange=N fails the N-th exchange with the controller. The capture's
 * exchanges begin with keythermal's, so a failure there becomes the key's
 * reply mode, which a replay gives keythermal at the same exchange; past
 * them, a failed key count or key becomes its line too, and a failed
 * listing by index stops the listing, which the capture says. */
TEST(CaptureFaults, ExchangeFaultBecomesTheReplyItGave)
{
	/* keythermal: 46 key-information exchanges and the read of Tg0U (1 to
	 * 47); then the capture's key count (48, 49), the keys at indexes 0 and 1
	 * (50, 51) and TC0P (52, 53). */
	const struct {
		int exchange;
		const char *written;
	} cases[] = {
		{1,
	         "smc key=Tg0U type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002bc)"},
		{2,
	         "smc key=Tg0U type=\"flt \" bytes=\"\" size=4 read=fail  # read failed (0xe00002bc)"},
		{47,
	         "smc key=TG1P type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002bc)"},
		{48, "smc key=\"#KEY\" type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key "
	             "information failed (0xe00002bc)"},
		{50,
	         "# The listing stopped at index 0 of the 2 keys \"#KEY\" counts: the key failed "
	         "(0xe00002bc)."},
		{52, "smc key=TC0P type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key "
	             "information failed (0xe00002bc)"},
	};
	for (const auto &c : cases) {
		std::string profile = "smc key=Tg0U type=\"flt \" bytes=00004442\n"
		                      "smc key=TC0P type=\"flt \" bytes=00002842\n"
		                      "fault exchange=" +
		                      std::to_string(c.exchange) + "\n";
		SCOPED_TRACE(profile);
		std::string capture;
		EXPECT_TRUE(round_trip(&profile, &capture));
		EXPECT_NE(capture.find(std::string("\n") + c.written + "\n"), std::string::npos)
			<< capture;
	}
}

/* call=N and from=N fail the N-th platform call of one run. The capture
 * makes other calls than a probe, so it cannot give the probes the same
 * failure; for each N it still ends cleanly and writes a profile both
 * probes load. */
TEST(CaptureFaults, CountedFaultsStillGiveALoadableProfile)
{
	const std::string machine = "hid product=\"GPU MTR Temp Sensor1\" temp=48.25\n"
				    "hid product=number temp=30\n"
				    "hid product=none temp=none\n"
				    "hid product=\"PMU tdie1\" temp=41.5\n"
				    "smc key=Tg0U type=\"flt \" bytes=00004442\n"
				    "smc key=Tg1Y type=sp78 bytes=3540\n"
				    "smc key=TC0P type=\"flt \" bytes=00002842\n";
	probe_run whole = run_probe(THERMALCAPTURE_PATH, machine);
	ASSERT_TRUE(clean_run(whole));
	long calls = fallible_count(whole.trace);
	ASSERT_GT(calls, 20);
	for (const char *kind : {"call", "from"}) {
		for (long n = 1; n <= calls + 1; n++) {
			std::string profile =
				machine + "fault " + kind + "=" + std::to_string(n) + "\n";
			SCOPED_TRACE(profile);
			probe_run captured = run_probe(THERMALCAPTURE_PATH, profile);
			ASSERT_TRUE(clean_run(captured));
			for (const char *probe : {HIDTHERMAL_PATH, KEYTHERMAL_PATH}) {
				probe_run replayed = run_probe(probe, captured.out);
				ASSERT_TRUE(clean_run(replayed)) << probe << " on\n"
								 << captured.out;
			}
		}
	}
}

} /* namespace */
