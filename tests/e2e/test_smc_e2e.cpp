/* keythermal as built, on simulated machines: the whole line, the exit
 * status, standard error and the exchanges recorded in the trace. */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "gpu_keys.h"
#include "hex.h"
#include "output_grammar.h"
#include "run_checks.h"

using lines = std::vector<std::string>;

static const lines OPENED = {
	"IOServiceMatching \"AppleSMC\" -> #1",
	"IOServiceGetMatchingService kIOMainPortDefault #1 -> svc1",
	"IOServiceOpen svc1 mach_task_self_ 0 -> 0 conn1",
	"IOObjectRelease svc1 -> 0",
};

/* The 80-byte message as the trace shows it, in hex: the key code in native
 * (little-endian) order at 0, data_size at 28, the command at 42, and every
 * other byte zero. */
static std::string message_hex(const char *key, uint32_t data_size, unsigned command)
{
	unsigned char bytes[80] = {};
	for (int i = 0; i < 4; i++)
		bytes[i] = static_cast<unsigned char>(key[3 - i]);
	for (int i = 0; i < 4; i++)
		bytes[28 + i] = static_cast<unsigned char>(data_size >> (8 * i));
	bytes[42] = static_cast<unsigned char>(command);
	return hex_digits(bytes, sizeof bytes);
}

static std::string exchange(const char *key, uint32_t data_size, unsigned command)
{
	return "IOConnectCallStructMethod conn1 2 " + message_hex(key, data_size, command) +
	       " 80 80 -> 0 80";
}

/* How many exchanges of the run sent command to key. */
static int exchanges(const probe_run &run, const char *key, unsigned command)
{
	std::string key_hex = message_hex(key, 0, command).substr(0, 8);
	char command_hex[3];
	snprintf(command_hex, sizeof command_hex, "%02x", command);
	int n = 0;
	for (const std::string &line : calls_to(run.trace, "IOConnectCallStructMethod")) {
		std::string message =
			line.substr(strlen("IOConnectCallStructMethod conn1 2 "), 160);
		n += message.compare(0, 8, key_hex) == 0 &&
		     message.compare(84, 2, command_hex) == 0;
	}
	return n;
}

TEST(SmcEndToEnd, MissingServicePrintsSmcUnavailableAndHoldsNothing)
{
	probe_run run = run_probe(KEYTHERMAL_PATH, "smc service=absent\n"
	                                           "smc key=Tg0U type=\"flt \" bytes=00004842\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, SMC_LINE_UNAVAILABLE);
	EXPECT_EQ(platform_calls(run.trace),
	          (lines{"IOServiceMatching \"AppleSMC\" -> #1",
	                 "IOServiceGetMatchingService kIOMainPortDefault #1 -> 0"}));
}

TEST(SmcEndToEnd, RefusedOpenPrintsAccessUnavailableReleasesTheServiceAndNeverCloses)
{
	probe_run run = run_probe(KEYTHERMAL_PATH, "smc service=refused\n"
	                                           "smc key=Tg0U type=\"flt \" bytes=00004842\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, SMC_LINE_ACCESS_UNAVAILABLE);
	lines calls = platform_calls(run.trace);
	ASSERT_EQ(calls.size(), 4u);
	EXPECT_EQ(calls[0], OPENED[0]);
	EXPECT_EQ(calls[1], OPENED[1]);
	EXPECT_EQ(calls[2].compare(0, 37, "IOServiceOpen svc1 mach_task_self_ 0 "), 0) << calls[2];
	EXPECT_NE(calls[2], OPENED[2]);
	EXPECT_EQ(calls[3], "IOObjectRelease svc1 -> 0");
}

/* Every key of the table gets a key-information message in table order; a
 * key the controller knows gets a read message carrying the size it
 * reported. Nothing else is set in either message. */
TEST(SmcEndToEnd, MessagesCarryOnlyKeyCommandAndSize)
{
	probe_run run = run_probe(KEYTHERMAL_PATH, "smc key=Tg0U type=\"flt \" bytes=00004842\n"
	                                           "smc key=TG1P type=sp78 bytes=2d80\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, smc_line_ok("50.00", 2));

	lines expected = OPENED;
	for (int i = 0; i < GPU_KEY_COUNT; i++) {
		const char *key = GPU_KEYS[i];
		expected.push_back(exchange(key, 0, 9));
		if (strcmp(key, "Tg0U") == 0)
			expected.push_back(exchange(key, 4, 5));
		if (strcmp(key, "TG1P") == 0)
			expected.push_back(exchange(key, 2, 5));
	}
	expected.push_back("IOServiceClose conn1 -> 0");
	EXPECT_EQ(platform_calls(run.trace), expected);

	/* The first two exchanges, spelled out. */
	ASSERT_GE(run.trace.size(), 6u);
	EXPECT_EQ(run.trace[4], "IOConnectCallStructMethod conn1 2 "
	                        "55306754000000000000000000000000000000000000000000000000"
	                        "00000000000000000000000000000900000000000000000000000000"
	                        "000000000000000000000000000000000000000000000000"
	                        " 80 80 -> 0 80");
	EXPECT_EQ(run.trace[5], "IOConnectCallStructMethod conn1 2 "
	                        "55306754000000000000000000000000000000000000000000000000"
	                        "04000000000000000000000000000500000000000000000000000000"
	                        "000000000000000000000000000000000000000000000000"
	                        " 80 80 -> 0 80");
}

struct reply_case {
	const char *key; /* the end of the Tg0X line of the profile */
	int reads;       /* read exchanges made for Tg0X */
};

/* Tg0U reads 50.0 throughout; Tg0X would read 90.0 when nothing fails. */
TEST(SmcEndToEnd, AFailedExchangeOrUnusableSizeDropsOnlyThatKey)
{
	const std::string ninety = "smc key=Tg0X type=\"flt \" bytes=0000b442";
	const std::string thirty_two_bytes = std::string(56, '0') + "0000b442";
	const reply_case cases[] = {
		{"", 1}, /* the control: Tg0X is read */
		{" info=fail", 0},
		{" info=short", 0},
		{" info=result:1", 0},
		{" info=result:255", 0},
		{" read=fail", 1},
		{" read=short", 1},
		{" read=result:1", 1},
		{" size=0", 0},
		{" size=33", 0},
	};
	for (const reply_case &c : cases) {
		SCOPED_TRACE(c.key);
		probe_run run =
			run_probe(KEYTHERMAL_PATH, "smc key=Tg0U type=\"flt \" bytes=00004842\n" +
		                                           ninety + c.key + "\n");
		EXPECT_TRUE(clean_run(run));
		EXPECT_EQ(run.out,
		          *c.key == '\0' ? smc_line_ok("90.00", 2) : smc_line_ok("50.00", 1));
		EXPECT_EQ(exchanges(run, "Tg0X", 9), 1);
		EXPECT_EQ(exchanges(run, "Tg0X", 5), c.reads);
		EXPECT_EQ(calls_to(run.trace, "IOServiceClose"),
		          lines{"IOServiceClose conn1 -> 0"});
	}

	/* A size of 32 is read, with 32 in the read message; "flt " of that size
	 * is not a temperature. */
	probe_run run = run_probe(KEYTHERMAL_PATH, "smc key=Tg0U type=\"flt \" bytes=00004842\n"
	                                           "smc key=Tg0X type=\"flt \" bytes=" +
	                                                   thirty_two_bytes + "\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, smc_line_ok("50.00", 1));
	lines reads;
	for (const std::string &line : calls_to(run.trace, "IOConnectCallStructMethod"))
		if (line.find(message_hex("Tg0X", 32, 5)) != std::string::npos)
			reads.push_back(line);
	EXPECT_EQ(reads, lines{exchange("Tg0X", 32, 5)});
}

TEST(SmcEndToEnd, NoReadableKeyPrintsNotExposedAfterClosing)
{
	probe_run run = run_probe(KEYTHERMAL_PATH, "smc key=Tg0U type=\"flt \" bytes=00004842 "
	                                           "read=fail\n"
	                                           "smc key=Tg0X type=sp78 bytes=0900\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, SMC_LINE_NOT_EXPOSED);
	lines calls = platform_calls(run.trace);
	ASSERT_FALSE(calls.empty());
	EXPECT_EQ(calls.back(), "IOServiceClose conn1 -> 0");
	EXPECT_EQ(calls_to(run.trace, "IOServiceClose").size(), 1u);
}

TEST(SmcEndToEnd, DefaultMachineReadsOk)
{
	probe_run run = run_probe(KEYTHERMAL_PATH, nullptr);
	EXPECT_TRUE(clean_run(run));
	smc_report report;
	const char *fault = parse_smc_output(run.out.data(), run.out.size(), &report);
	ASSERT_EQ(fault, nullptr) << fault << ": " << run.out;
	EXPECT_STREQ(report.status, "ok");
}
