/* Every fallible platform call of a run made to fail, one at a time and
 * from a point on, on a machine that reaches every kind of call. Each run
 * must still exit 0 with one valid line, nothing on standard error and
 * nothing held at exit, and its token must name the stage that failed. */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_grammar.h"
#include "run_checks.h"

/* Several services of every class, unclassified ones, a name that is a
 * number, no name, no reading, and a service the matching leaves out. */
static const char HID_MACHINE[] = "hid product=\"GPU MTR Temp Sensor1\" temp=48.25\n"
				  "hid product=\"GPU Hotspot\" temp=58.75\n"
				  "hid product=\"SOC MTR Temp Sensor0\" temp=44.0\n"
				  "hid product=\"GPU die 2\" temp=50.5\n"
				  "hid product=\"graphics processor junction\" temp=61\n"
				  "hid product=\"PMU tdie3\" temp=43.0\n"
				  "hid product=\"NAND CH0 temp\" temp=36.0\n"
				  "hid product=\"Battery\" temp=31.25\n"
				  "hid product=number temp=40\n"
				  "hid product=none temp=40\n"
				  "hid product=\"GPU die 3\" temp=none\n"
				  "hid product=\"Keyboard\" temp=none page=0x1 usage=0x6\n";

/* Keys of both value types, one whose reading is rejected, one the scan
 * never asks for. */
static const char SMC_MACHINE[] = "smc key=Tg0U type=\"flt \" bytes=00004842\n"
				  "smc key=Tg0X type=\"flt \" bytes=00805042\n"
				  "smc key=Tg1Y type=sp78 bytes=3540\n"
				  "smc key=Tf04 type=sp78 bytes=2f80\n"
				  "smc key=TG0P type=\"flt \" bytes=00004842\n"
				  "smc key=TG1D type=sp78 bytes=0900\n"
				  "smc key=TC0P type=\"flt \" bytes=00002842\n";

struct stage_token {
	const char *call; /* the platform function whose failure ends a stage */
	const char *token;
};

static const stage_token HID_STAGES[] = {
	{"dlopen", "iokit_unavailable"},
	{"dlsym", "iohid_symbols_unavailable"},
	{"IOHIDEventSystemClientCreate", "iohid_client_unavailable"},
	{"CFNumberCreate", "matching_failed"},
	{"CFDictionaryCreate", "matching_failed"},
	{"IOHIDEventSystemClientCopyServices", "sensors_unavailable"},
};

static const stage_token SMC_STAGES[] = {
	{"IOServiceMatching", "apple_smc_unavailable"},
	{"IOServiceGetMatchingService", "apple_smc_unavailable"},
	{"IOServiceOpen", "apple_smc_access_unavailable"},
};

struct probe {
	const char *path;
	const char *machine;
	const stage_token *stages;
	size_t stage_count;
	const char *(*check_line)(const probe_run &run, std::string *status);
};

static const char *check_hid_line(const probe_run &run, std::string *status)
{
	hid_report report;
	const char *fault = parse_hid_output(run.out.data(), run.out.size(), &report);
	if (fault == nullptr)
		*status = report.status;
	return fault;
}

static const char *check_smc_line(const probe_run &run, std::string *status)
{
	smc_report report;
	const char *fault = parse_smc_output(run.out.data(), run.out.size(), &report);
	if (fault == nullptr)
		*status = report.status;
	return fault;
}

/* The token a run must print when the failed call first_failed is the first
 * to fail: its stage's token if it ends an open stage, otherwise one of the
 * two a finished scan can give. */
static bool token_fits(const probe &p, const std::string &first_failed, const std::string &status)
{
	for (size_t i = 0; i < p.stage_count; i++)
		if (first_failed == p.stages[i].call)
			return status == p.stages[i].token;
	return status == "ok" || status == "no_readable_gpu_or_soc_sensor" ||
	       status == "gpu_smc_not_exposed";
}

static bool ends_with(const std::string &s, const char *tail)
{
	size_t n = strlen(tail);
	return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

/* Runs the loop for one mode ("call" or "from"); returns the fallible calls
 * of the run without faults. */
static long fault_loop(const probe &p, const char *mode)
{
	probe_run clean = run_probe(p.path, p.machine);
	EXPECT_TRUE(clean_run(clean));
	long call_points = fallible_count(clean.trace);
	EXPECT_GT(call_points, 0);

	long n = 1;
	for (;; n++) {
		std::string fault = std::string("fault ") + mode + "=" + std::to_string(n) + "\n";
		probe_run run = run_probe(p.path, p.machine + fault);
		SCOPED_TRACE(fault);
		EXPECT_TRUE(clean_run(run));
		std::string status;
		const char *bad = p.check_line(run, &status);
		EXPECT_EQ(bad, nullptr) << bad << ": " << run.out;

		long fallible = fallible_count(run.trace);
		if (fallible < 0 || fallible > 100000) {
			ADD_FAILURE() << "no plausible fallible count in the trace";
			break;
		}
		if (fallible < n)
			break;

		/* The injected failures are where the mode puts them, and the
		 * first one decides the token. */
		std::vector<std::string> failed;
		for (const std::string &line : platform_calls(run.trace))
			if (ends_with(line, " fault"))
				failed.push_back(line.substr(0, line.find(' ')));
		long expected_failures = mode[0] == 'c' ? 1 : fallible - n + 1;
		EXPECT_EQ(static_cast<long>(failed.size()), expected_failures);
		if (!failed.empty() && bad == nullptr) {
			EXPECT_TRUE(token_fits(p, failed[0], status))
				<< failed[0] << " failed, status " << status;
		}
		if (::testing::Test::HasFatalFailure())
			break;
	}
	/* Every call point of the run without faults was made to fail. */
	EXPECT_EQ(n, call_points + 1);
	return call_points;
}

static const probe HID = {HIDTHERMAL_PATH, HID_MACHINE, HID_STAGES,
                          sizeof HID_STAGES / sizeof HID_STAGES[0], check_hid_line};
static const probe SMC = {KEYTHERMAL_PATH, SMC_MACHINE, SMC_STAGES,
                          sizeof SMC_STAGES / sizeof SMC_STAGES[0], check_smc_line};

TEST(FaultLoop, HidthermalSurvivesEachCallFailingAlone)
{
	long points = fault_loop(HID, "call");
	RecordProperty("fallible_call_points", static_cast<int>(points));
	printf("hidthermal: %ld fallible call points\n", points);
}

TEST(FaultLoop, HidthermalSurvivesEveryCallFailingFromAPointOn)
{
	fault_loop(HID, "from");
}

TEST(FaultLoop, KeythermalSurvivesEachCallFailingAlone)
{
	long points = fault_loop(SMC, "call");
	RecordProperty("fallible_call_points", static_cast<int>(points));
	printf("keythermal: %ld fallible call points\n", points);
}

TEST(FaultLoop, KeythermalSurvivesEveryCallFailingFromAPointOn)
{
	fault_loop(SMC, "from");
}
