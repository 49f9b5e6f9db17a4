/* The HID event-system binding in process, on simulated machines: what the
 * source operations return, which a whole run cannot show because the entry
 * hides it. */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "hid_run.h"
#include "hid_source.h"
#include "print_watch.h"
#include "sim_machine.h"

using HidBinding = SimMachine;

/* The binding counts every service listed; the run visits the first 512. */
TEST_F(HidBinding, ServiceCountIsEveryServiceListed)
{
	const struct {
		int services;
		long count;
	} cases[] = {{0, 0}, {1, 1}, {512, 512}, {513, 513}, {600, 600}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.services);
		/* One service the matching leaves out, so an empty list is a list. */
		std::string profile = "hid product=\"Keyboard\" temp=none page=1 usage=6\n";
		if (c.services > 0)
			profile += "hid product=\"GPU die\" temp=50 repeat=" +
			           std::to_string(c.services) + "\n";
		ASSERT_NO_FATAL_FAILURE(load(profile));
		hid_source source;
		hid_open_failure failure;
		ASSERT_EQ(hid_open_source(&source, &failure), nullptr);
		EXPECT_EQ(hid_service_count(&source), c.count);
		hid_close_source(&source);
		EXPECT_EQ(sim_live_count(), 0);
		EXPECT_EQ(sim_fault_count(), 0);
	}
}

struct name_case {
	std::string product;  /* the product field of the one service */
	bool present;         /* what hid_service_name returns */
	std::string expected; /* the name bytes before the zero fill */
};

/* The caller's buffer arrives full of junk: every byte of it is either the
 * name or zero afterwards. */
TEST_F(HidBinding, NameFillsTheWholeBufferWithTheNameAndZeros)
{
	const std::string long_name = "GPU die " + std::string(292, 'y'); /* 300 bytes */
	const std::string just_fits = "GPU die " + std::string(247, 'z'); /* 255 bytes */
	const name_case cases[] = {
		{"\"GPU die\"", true, "GPU die"},
		{"\"\"", true, ""},
		{"number", true, ""},
		{"none", false, ""},
		{"\"" + long_name + "\"", true, ""}, /* does not fit: the conversion fails */
		{"\"" + just_fits + "\"", true, just_fits},
	};
	for (const name_case &c : cases) {
		SCOPED_TRACE(c.product);
		ASSERT_NO_FATAL_FAILURE(load("hid product=" + c.product + " temp=50\n"));
		hid_source source;
		hid_open_failure failure;
		ASSERT_EQ(hid_open_source(&source, &failure), nullptr);
		ASSERT_EQ(hid_service_count(&source), 1);
		char name[NAME_BUF_SIZE];
		memset(name, 0x55, sizeof name);
		EXPECT_EQ(hid_service_name(&source, 0, name), c.present);
		if (c.present) {
			std::string want =
				c.expected + std::string(NAME_BUF_SIZE - c.expected.size(), '\0');
			EXPECT_EQ(std::string(name, NAME_BUF_SIZE), want);
		}
		hid_close_source(&source);
		EXPECT_EQ(sim_live_count(), 0);
		EXPECT_EQ(sim_fault_count(), 0);
	}
}

/* A conversion that fails having written nothing leaves the empty name. */
TEST_F(HidBinding, FailedConversionLeavesTheEmptyName)
{
	const std::string machine = "hid product=\"GPU die\" temp=50\n";
	ASSERT_NO_FATAL_FAILURE(load(machine));
	hid_source source;
	hid_open_failure failure;
	ASSERT_EQ(hid_open_source(&source, &failure), nullptr);
	unsigned long long open_calls = sim_fallible_count();
	hid_close_source(&source);

	/* The property copy comes next, then the conversion. */
	ASSERT_NO_FATAL_FAILURE(
		load(machine + "fault call=" + std::to_string(open_calls + 2) + "\n"));
	ASSERT_EQ(hid_open_source(&source, &failure), nullptr);
	char name[NAME_BUF_SIZE];
	memset(name, 0x55, sizeof name);
	EXPECT_TRUE(hid_service_name(&source, 0, name));
	EXPECT_EQ(std::string(name, NAME_BUF_SIZE), std::string(NAME_BUF_SIZE, '\0'));
	EXPECT_NE(std::string(sim_trace_text()).find("CFStringGetCString"), std::string::npos);
	hid_close_source(&source);
	EXPECT_EQ(sim_live_count(), 0);
}

/* Whatever way the run goes, nothing is held by the time the first byte of
 * the line is written, and the last platform call made is the unload. */
TEST_F(HidBinding, RunReleasesEverythingBeforePrinting)
{
	const struct {
		const char *machine;
		const char *last_call;
	} cases[] = {
		{"hid product=\"GPU die\" temp=50\nhid product=\"SOC\" temp=40\n",
	         "dlclose lib1 -> 0"},
		{"hid product=\"NAND\" temp=50\n", "dlclose lib1 -> 0"},
		{"hid product=\"GPU die\" temp=50\nfault services\n", "dlclose lib1 -> 0"},
		{"hid product=\"GPU die\" temp=50\nfault dictionary\n", "dlclose lib1 -> 0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.machine);
		ASSERT_NO_FATAL_FAILURE(load(c.machine));
		print_watch out;
		hid_run(out.stream);
		fflush(out.stream);
		ASSERT_TRUE(out.written);
		EXPECT_EQ(out.live_at_print, 0);
		EXPECT_EQ(out.faults_at_print, 0);
		EXPECT_EQ(out.last_call_at_print, c.last_call);
	}
}
