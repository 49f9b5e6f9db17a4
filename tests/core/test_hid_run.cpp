/*
 * Runs hid_run on an in-memory sensor source and checks the printed line, which services were
 * asked for a name or a temperature, and how often the source was opened and closed. Tests with
 * several rows make a new fake and a new output for each row and point the_fake_hid at them, so
 * counts and text do not carry over.
 */
#include "hid_run.h"

#include <float.h>
#include <math.h>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "fake_hid_source.h"
#include "hid_status.h"

struct HidRun : ::testing::Test {
	fake_hid fake;
	captured_output out;

	void SetUp() override
	{
		// Needed before any run, because closing the fake asks out how much was written.
		fake.out = &out;
		the_fake_hid = &fake;
	}
	std::string run()
	{
		hid_run(out.stream);
		return out.text();
	}
};

TEST_F(HidRun, EachOpenFailurePrintsItsTokenWithNullsAndNoClose)
{
	const char *tokens[] = {
		"iokit_unavailable", "iohid_symbols_unavailable", "iohid_client_unavailable",
		"matching_failed",   "sensors_unavailable",
	};
	for (const char *token : tokens) {
		fake_hid f;
		captured_output o;
		f.out = &o;
		f.open_failure = token;
		// A readable GPU sensor is present, so the nulls and zeros show that the failed open ended
		// the run before any service was visited.
		f.services = {named("GPU temp", 50.0)};
		the_fake_hid = &f;
		hid_run(o.stream);
		EXPECT_EQ(o.text(), "{\"gpu_core_c\":null,\"gpu_hotspot_c\":null,\"soc_c\":null,"
		                    "\"gpu_sensors\":0,\"soc_sensors\":0,\"status\":\"" +
		                            std::string(token) + "\"}\n");
		EXPECT_EQ(f.closes, 0) << token;
		EXPECT_TRUE(f.name_reads.empty()) << token;
	}
}

TEST_F(HidRun, EmptyListIsNoReadableSensor)
{
	EXPECT_EQ(run(), hid_line("null", "null", "null", 0, 0, "no_readable_gpu_or_soc_sensor"));
	EXPECT_EQ(fake.closes, 1);
}

TEST_F(HidRun, ReportsEachClassOnItsOwn)
{
	// The highest reading of a class is reported: 48.0 and 52.5 give 52.50. A hotspot has its own
	// value but shares the GPU count, hence 3 in the first row. Limits apply before rounding:
	// 114.99999999999999 is accepted and prints as 115.00. Zero is not greater than minus zero, so
	// the first of the two stays.
	struct {
		const char *what;
		std::vector<fake_service> services;
		std::string expected;
	} cases[] = {
		{"the example",
	         {named("GPU MTR Temp Sensor1", 48.0), named("GPU MTR Temp Sensor2", 52.5),
	          named("GPU Hotspot", 60.0)},
	         hid_line("52.50", "60.00", "null", 3, 0, "ok")},
		{"only SoC",
	         {named("SOC MTR Temp Sensor0", 40.0), named("PMU tdie3", 42.25),
	          named("NAND temp", 70.0)},
	         hid_line("null", "null", "42.25", 0, 2, "ok")},
		{"a GPU name with an SoC keyword counts only as GPU",
	         {named("GPU SoC die", 44.0), named("pmu2 tdev", 30.0)},
	         hid_line("44.00", "null", "30.00", 1, 1, "ok")},
		{"bounds are inclusive",
	         {named("gpu die", 0.0), named("gpu junction", 115.0), named("soc", 115.0)},
	         hid_line("0.00", "115.00", "115.00", 2, 1, "ok")},
		{"the least positive double counts, as zero",
	         {named("gpu temp", 5e-324), named("soc", 114.99999999999999)},
	         hid_line("0.00", "null", "115.00", 1, 1, "ok")},
		{"minus zero first keeps its sign",
	         {named("gpu temp", -0.0), named("gpu temp", 0.0)},
	         hid_line("-0.00", "null", "null", 2, 0, "ok")},
		{"no class gets a reading",
	         {named("Battery", 30.0), named("NAND CH0 temp", 41.0)},
	         hid_line("null", "null", "null", 0, 0, "no_readable_gpu_or_soc_sensor")},
		{"a classified service with no reading is not counted",
	         {no_temp("GPU temp"), named("soc", 33.0)},
	         hid_line("null", "null", "33.00", 0, 1, "ok")},
		{"a service without a name is skipped",
	         {no_name(), named("soc", 33.0)},
	         hid_line("null", "null", "33.00", 0, 1, "ok")},
	};
	for (const auto &c : cases) {
		fake_hid f;
		captured_output o;
		f.out = &o;
		f.services = c.services;
		the_fake_hid = &f;
		hid_run(o.stream);
		EXPECT_EQ(o.text(), c.expected) << c.what;
		EXPECT_EQ(f.closes, 1) << c.what;
		EXPECT_FALSE(f.temp_without_name) << c.what;
	}
}

TEST_F(HidRun, RejectedReadingsTouchNoRecordAndNoCount)
{
	/* Huge, tiny and infinite values, which only a fake source gives: a
	 * Mac reports a multiple of 1/65536 below 32768 in magnitude, or NaN. */
	const double rejected[] = {-0.01,   -1.0,    115.0000001, 1000.0, 1e308,    DBL_MAX,
	                           -1e-300, -5e-324, NAN,         -NAN,   INFINITY, -INFINITY};
	// Each class is offered the bad value before a good 20.0 arrives. A NaN kept as the highest
	// would stay, since comparisons with it are false. 115.0000001 would print as 115.00 if it
	// were let in.
	for (double t : rejected) {
		fake_hid f;
		captured_output o;
		f.out = &o;
		f.services = {named("gpu temp", t), named("gpu hotspot", t), named("soc", t),
		              named("gpu temp", 20.0)};
		the_fake_hid = &f;
		hid_run(o.stream);
		EXPECT_EQ(o.text(), hid_line("20.00", "null", "null", 1, 0, "ok")) << t;
	}
}

TEST_F(HidRun, NoTemperatureIsAskedForAnUnclassifiedOrNamelessService)
{
	// The nameless service does have a temperature, 50.0, so leaving out index 3 is the entry's
	// choice. The name "temp" alone belongs to no class.
	fake.services = {named("Battery", 30.0),   named("gpu temp", 50.0),
	                 named("", 31.0),          no_name(),
	                 named("PMU tdie2", 45.0), named("temp", 46.0)};
	run();
	EXPECT_EQ(fake.name_reads, (std::vector<int>{0, 1, 2, 3, 4, 5}));
	EXPECT_EQ(fake.temp_reads, (std::vector<int>{1, 4}));
}

TEST_F(HidRun, VisitsAtMost512ServicesEvenWhenNoneGaveAReading)
{
	for (int i = 0; i < 512; i++)
		fake.services.push_back(named("Battery", 30.0));
	// These 88 services would give readings, so a limit that counted readings instead of visits
	// would show up in the line.
	for (int i = 512; i < 600; i++)
		fake.services.push_back(named("GPU temp", 50.0));
	EXPECT_EQ(run(), hid_line("null", "null", "null", 0, 0, "no_readable_gpu_or_soc_sensor"));
	ASSERT_EQ(fake.name_reads.size(), 512u);
	EXPECT_EQ(fake.name_reads.back(), 511);
	EXPECT_TRUE(fake.temp_reads.empty());
}

TEST_F(HidRun, ANegativeCountVisitsNothing)
{
	fake.services = {named("gpu temp", 50.0)};
	fake.count_given = true;
	fake.count = -3;
	EXPECT_EQ(run(), hid_line("null", "null", "null", 0, 0, "no_readable_gpu_or_soc_sensor"));
	EXPECT_TRUE(fake.name_reads.empty());
}

TEST_F(HidRun, ClosesOnceBeforeTheLineIsPrinted)
{
	fake.services = {named("gpu temp", 50.0)};
	run();
	EXPECT_EQ(fake.opens, 1);
	EXPECT_EQ(fake.closes, 1);
	// The fake also starts with 0 here, so this means something only because closes was found to
	// be 1.
	EXPECT_EQ(fake.written_at_close, 0u);
}
