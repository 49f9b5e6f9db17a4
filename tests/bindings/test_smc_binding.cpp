/* The AppleSMC key-data exchange in process, on simulated machines: what
 * smc_open and smc_read_key return, which a whole run hides behind the
 * decoder and the acceptance bounds. */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "print_watch.h"
#include "sim_machine.h"
#include "smc_keys.h"
#include "smc_run.h"
#include "smc_source.h"

using SmcBinding = SimMachine;

TEST_F(SmcBinding, OpenTellsMissingFromRefusedAndHoldsOnlyAnOpenConnection)
{
	const struct {
		const char *service;
		smc_open_result result;
		long live_after_open;
	} cases[] = {
		{"absent", SMC_OPEN_NOT_FOUND, 0},
		{"refused", SMC_OPEN_REFUSED, 0},
		{"present", SMC_OPEN_OK, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.service);
		ASSERT_NO_FATAL_FAILURE(load(std::string("smc service=") + c.service + "\n"));
		smc_connection connection = 0;
		EXPECT_EQ(smc_open(&connection), c.result);
		EXPECT_EQ(sim_live_count(), c.live_after_open);
		if (c.result == SMC_OPEN_OK) {
			EXPECT_NE(connection, 0u);
			smc_close(connection);
			EXPECT_EQ(sim_live_count(), 0);
		}
		EXPECT_EQ(sim_fault_count(), 0);
	}
}

struct read_case {
	std::string key; /* the rest of the Tg0U line of the profile */
	bool present;
	uint32_t size;
	uint32_t type;
	std::string bytes; /* the first bytes of data_bytes; the rest are zero */
};

/* The reading arrives full of junk: the size and type are those of the
 * key-information reply, and all 32 data bytes those of the read reply. */
TEST_F(SmcBinding, ReadKeyReturnsInfoSizeAndTypeWithAll32ReadBytes)
{
	std::string counting;
	for (int i = 1; i <= 32; i++)
		counting += static_cast<char>(i);
	const read_case cases[] = {
		{"type=\"flt \" bytes=00004842", true, 4, 0x666C7420, std::string("\0\0HB", 4)},
		{"type=sp78 bytes=2d80", true, 2, 0x73703738, "\x2d\x80"},
		{"type=sp78 bytes=2d80 size=4", true, 4, 0x73703738, "\x2d\x80"},
		{"type=abcd bytes=0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
	         true, 32, 0x61626364, counting},
		{"type=sp78 bytes=2d size=1", true, 1, 0x73703738, "\x2d"},
		{"type=sp78 bytes=2d80 info=fail", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 info=short", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 info=result:1", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 read=fail", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 read=short", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 read=result:1", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 size=0", false, 0, 0, ""},
		{"type=sp78 bytes=2d80 size=33", false, 0, 0, ""},
	};
	for (const read_case &c : cases) {
		SCOPED_TRACE(c.key);
		ASSERT_NO_FATAL_FAILURE(load("smc key=Tg0U " + c.key + "\n"));
		smc_connection connection = 0;
		ASSERT_EQ(smc_open(&connection), SMC_OPEN_OK);
		smc_key_reading reading;
		memset(&reading, 0xAA, sizeof reading);
		EXPECT_EQ(smc_read_key(connection, smc_key_code("Tg0U"), &reading), c.present);
		if (c.present) {
			EXPECT_EQ(reading.data_size, c.size);
			EXPECT_EQ(reading.data_type, c.type);
			std::string want = c.bytes + std::string(32 - c.bytes.size(), '\0');
			EXPECT_EQ(
				std::string(reinterpret_cast<const char *>(reading.data_bytes), 32),
				want);
		}
		smc_close(connection);
		EXPECT_EQ(sim_live_count(), 0);
		EXPECT_EQ(sim_fault_count(), 0);
	}
}

TEST_F(SmcBinding, UnknownKeyIsAbsent)
{
	ASSERT_NO_FATAL_FAILURE(load("smc key=Tg0X type=sp78 bytes=2d80\n"));
	smc_connection connection = 0;
	ASSERT_EQ(smc_open(&connection), SMC_OPEN_OK);
	smc_key_reading reading;
	EXPECT_FALSE(smc_read_key(connection, smc_key_code("Tg0U"), &reading));
	smc_close(connection);
}

/* The reading and the not-exposed line are written only once the
 * connection is closed. */
TEST_F(SmcBinding, RunClosesTheConnectionBeforePrinting)
{
	const struct {
		const char *machine;
		std::string line;
	} cases[] = {
		{"smc key=Tg0U type=sp78 bytes=2d80\n", smc_line_ok("45.50", 1)},
		{"smc key=Tg0U type=sp78 bytes=0900\n", SMC_LINE_NOT_EXPOSED},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.machine);
		ASSERT_NO_FATAL_FAILURE(load(c.machine));
		print_watch out;
		smc_run(out.stream);
		fflush(out.stream);
		EXPECT_EQ(out.text, c.line);
		EXPECT_EQ(out.live_at_print, 0);
		EXPECT_EQ(out.faults_at_print, 0);
		EXPECT_EQ(out.last_call_at_print, "IOServiceClose conn1 -> 0");
	}
}
