/* The simulated AppleSMC service and its answers to the key-data message. */
#include <IOKit/IOKitLib.h>
#include <string.h>

#include <string>
#include <vector>

#include "sim_machine.h"

namespace {

// The hex literal is above INT_MAX and so unsigned, while kern_return_t is signed. The cast lets
// it compare with what IOServiceOpen returns without a sign mismatch.
const kern_return_t NOT_PERMITTED = static_cast<kern_return_t>(0xe00002e2);

// The tests reach fields by byte offset: key code at 0, data size at 28, value type at 32, result
// at 40, command at 42, index at 44, and value bytes from 48 to the end, which leaves room for 32
// of them.
struct message {
	unsigned char bytes[80];
};

// The key must have at least four characters, since four are read with no length check. The whole
// message is zeroed first, so the hex dumps expected in the trace are fully determined.
message request(const char *key, unsigned char command, uint32_t data_size)
{
	message m;
	memset(&m, 0, sizeof m);
	// The first character goes in the highest byte: "Tg0U" becomes 0x54673055, which a
	// little-endian machine stores as 55 30 67 54. Each character is made unsigned before it is
	// widened, because a negative char such as \xff would otherwise set all the bits above its own
	// byte.
	uint32_t code = static_cast<uint32_t>(static_cast<unsigned char>(key[0])) << 24 |
	                static_cast<uint32_t>(static_cast<unsigned char>(key[1])) << 16 |
	                static_cast<uint32_t>(static_cast<unsigned char>(key[2])) << 8 |
	                static_cast<unsigned char>(key[3]);
	memcpy(m.bytes, &code, 4);
	memcpy(m.bytes + 28, &data_size, 4);
	m.bytes[42] = command;
	return m;
}

uint32_t u32_at(const message &m, size_t offset)
{
	uint32_t v;
	memcpy(&v, m.bytes + offset, 4);
	return v;
}

/* Command 8: the key at `index`, a native number at offset 44. */
message key_at(uint32_t index)
{
	message m = request("\0\0\0\0", 8, 0);
	memcpy(m.bytes + 44, &index, 4);
	return m;
}

/* The key code in a reply, back in reading order. */
std::string code_at(const message &m)
{
	uint32_t code = u32_at(m, 0);
	char text[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
	                static_cast<char>(code >> 8), static_cast<char>(code)};
	// The explicit length is needed because text has no terminator and a key may contain NUL
	// bytes.
	return std::string(text, 4);
}

// The order of these ten lines matters: the enumeration test expects them at indexes 0 to 9. An
// info= setting changes the answer to command 9 and a read= setting the answer to command 5, while
// size= replaces the reported size without changing the bytes. "flt " is quoted to keep its
// trailing space. As a little-endian float 00004442 is 49.0, and 3540 as sp78 is 0x3540 / 256 =
// 53.25.
const char MACHINE[] = "smc key=Tg0U type=\"flt \" bytes=00004442\n"
		       "smc key=Tg1Y type=sp78 bytes=3540\n"
		       "smc key=Tg0X type=\"flt \" bytes=00004442 info=fail\n"
		       "smc key=Tg0d type=\"flt \" bytes=00004442 info=short\n"
		       "smc key=Tg0g type=\"flt \" bytes=00004442 info=result:7\n"
		       "smc key=Tg0j type=\"flt \" bytes=00004442 read=fail\n"
		       "smc key=Tg1c type=\"flt \" bytes=00004442 read=short\n"
		       "smc key=Tg1g type=\"flt \" bytes=00004442 read=result:0x82\n"
		       "smc key=Tf04 type=\"flt \" bytes=00004442 size=33\n"
		       "smc key=Tf09 type=\"flt \" bytes=\"\" size=0\n";

class Smc : public SimMachine {
      protected:
	io_connect_t connection = 0;
	void SetUp() override
	{
		load(MACHINE);
		// The lookup consumes the matching dictionary, so only the returned service has to be
		// released.
		io_service_t service = IOServiceGetMatchingService(kIOMainPortDefault,
		                                                   IOServiceMatching("AppleSMC"));
		ASSERT_NE(0u, service);
		ASSERT_EQ(0, IOServiceOpen(service, mach_task_self_, 0, &connection));
		// An open connection does not depend on the service handle, so the handle can go now. From
		// here the connection is the only live object.
		IOObjectRelease(service);
	}
	void TearDown() override
	{
		// A test that closes the connection itself must set the member back to 0, or it would be
		// closed twice here.
		if (connection)
			IOServiceClose(connection);
		// This must come after the close, because an open connection counts as live.
		EXPECT_EQ(0, sim_live_count());
		SimMachine::TearDown();
	}
	// Sends one message through selector 2. The reply is cleared first, so bytes left from an
	// earlier call cannot satisfy a check. The size is set to the buffer's capacity before the
	// call and holds the returned length after it, whatever the caller had in it.
	kern_return_t call(const message &sent, message *reply, size_t *reply_size)
	{
		memset(reply, 0, sizeof *reply);
		*reply_size = 80;
		return IOConnectCallStructMethod(connection, 2, sent.bytes, 80, reply->bytes,
		                                 reply_size);
	}
};

TEST_F(Smc, KeyInfoThenReadBytes)
{
	message reply;
	size_t size = 0;
	ASSERT_EQ(0, call(request("Tg0U", 9, 0), &reply, &size));
	EXPECT_EQ(80u, size);
	EXPECT_EQ(0, reply.bytes[40]);
	EXPECT_EQ(4u, u32_at(reply, 28));
	// The type code is 0x666c7420, so its bytes appear in reverse on a little-endian machine.
	EXPECT_EQ(0, memcmp(reply.bytes + 32, "\x20\x74\x6c\x66", 4))
		<< "\"flt \" as a native number";
	// In the dump the key code comes first and the 09 is byte 42, the command. The numbers after
	// it are the two sizes passed in, the return code and the size that came back.
	EXPECT_EQ("IOConnectCallStructMethod conn1 2 "
	          "5530675400000000000000000000000000000000000000000000000000000000"
	          "0000000000000000000009000000000000000000000000000000000000000000"
	          "00000000000000000000000000000000 80 80 -> 0 80",
	          last_trace_line());
	// A read has to state the value's size, here the 4 that command 9 has just reported.
	ASSERT_EQ(0, call(request("Tg0U", 5, 4), &reply, &size));
	EXPECT_EQ(0, reply.bytes[40]);
	// Unlike the key, size and type, the value bytes are not swapped: they arrive in the order the
	// profile gives them.
	EXPECT_EQ(0, memcmp(reply.bytes + 48, "\x00\x00\x44\x42", 4));
	for (int i = 52; i < 80; ++i)
		EXPECT_EQ(0, reply.bytes[i]) << "zero padding at " << i;

	ASSERT_EQ(0, call(request("Tg1Y", 9, 0), &reply, &size));
	EXPECT_EQ(2u, u32_at(reply, 28));
	EXPECT_EQ(0, memcmp(reply.bytes + 32, "87ps", 4));
	ASSERT_EQ(0, call(request("Tg1Y", 5, 2), &reply, &size));
	// The value has two bytes; the third one compared shows that padding follows.
	EXPECT_EQ(0, memcmp(reply.bytes + 48, "\x35\x40\x00", 3));
	EXPECT_EQ(0, sim_fault_count());
}

/* How each mode and each odd message shapes the reply. */
TEST_F(Smc, RepliesToEveryModeAndBadMessage)
{
	// A call can fail in two separate ways: code is the return value of the call itself, while
	// result is byte 40 of a reply that did arrive. With info=result:7, for instance, the call
	// returns 0 and the reply carries 7.
	struct {
		const char *key;
		unsigned char command;
		uint32_t data_size;
		kern_return_t code;
		size_t reply_size;
		unsigned char result;
		uint32_t reply_data_size;
	} cases[] = {
		{"Tg0X", 9, 0, static_cast<kern_return_t>(0xe00002bc), 80, 0, 0}, /* info=fail */
		{"Tg0X", 5, 4, 0, 80, 0, 4}, /* read still fine */
		{"Tg0d", 9, 0, 0, 40, 0, 4}, /* info=short */
		{"Tg0g", 9, 0, 0, 80, 7, 4}, /* info=result:7 */
		{"Tg0j", 9, 0, 0, 80, 0, 4},
		{"Tg0j", 5, 4, static_cast<kern_return_t>(0xe00002bc), 80, 0, 4}, /* read=fail */
		{"Tg1c", 5, 4, 0, 40, 0, 4},                                      /* read=short */
		{"Tg1g", 5, 4, 0, 80, 0x82, 4}, /* read=result:0x82 */
		{"Tg0U", 5, 2, 0, 80, 0x85, 2}, /* size differs from the key's */
		{"Tg0U", 5, 0, 0, 80, 0x85, 0},
		{"Tf04", 9, 0, 0, 80, 0, 33}, /* size larger than the bytes */
		{"Tf09", 9, 0, 0, 80, 0, 0},
		{"Zz99", 9, 0, 0, 80, 0x84, 0}, /* not in the profile */
		{"Tg0U", 7, 0, 0, 80, 0x89, 0}, /* unknown command */
	};
	for (const auto &c : cases) {
		message reply;
		size_t size = 0;
		kern_return_t code = call(request(c.key, c.command, c.data_size), &reply, &size);
		SCOPED_TRACE(std::string(c.key) + " command " + std::to_string(c.command));
		EXPECT_EQ(c.code, code);
		EXPECT_EQ(c.reply_size, size);
		// After a failed call the reply's contents are not compared, but its size has been: it
		// stays at the 80 passed in.
		if (code != 0)
			continue;
		EXPECT_EQ(c.result, reply.bytes[40]);
		// Only a key-info reply is checked for the size field, so reply_data_size has no effect in
		// the rows for command 5.
		if (c.command == 9) {
			EXPECT_EQ(c.reply_data_size, u32_at(reply, 28));
		}
	}
	EXPECT_EQ(0, sim_fault_count());
}

/* "#KEY" gives the number of keys, command 8 each key by its index: the
 * two together list every key of the machine, in profile order. */
TEST_F(Smc, KeyCountAndKeysByIndexListEveryKey)
{
	message reply;
	size_t size = 0;
	// No line of the profile defines "#KEY", yet it answers both info and read like an ordinary
	// four-byte key.
	ASSERT_EQ(0, call(request("#KEY", 9, 0), &reply, &size));
	EXPECT_EQ(0, reply.bytes[40]);
	EXPECT_EQ(4u, u32_at(reply, 28));
	EXPECT_EQ(0, memcmp(reply.bytes + 32, "23iu", 4)) << "\"ui32\" as a native number";
	ASSERT_EQ(0, call(request("#KEY", 5, 4), &reply, &size));
	EXPECT_EQ(0, reply.bytes[40]);
	// The count is value data and so big-endian, although the size and index fields of the same
	// message are native numbers.
	EXPECT_EQ(0, memcmp(reply.bytes + 48, "\x00\x00\x00\x0a", 4)) << "10, big-endian";
	ASSERT_EQ(0, call(request("#KEY", 5, 2), &reply, &size));
	EXPECT_EQ(0x85, reply.bytes[40]) << "its size is 4 like any key's";

	const char *const listed[] = {"Tg0U", "Tg1Y", "Tg0X", "Tg0d", "Tg0g",
	                              "Tg0j", "Tg1c", "Tg1g", "Tf04", "Tf09"};
	for (uint32_t i = 0; i < 10; ++i) {
		ASSERT_EQ(0, call(key_at(i), &reply, &size));
		EXPECT_EQ(80u, size);
		EXPECT_EQ(0, reply.bytes[40]) << i;
		EXPECT_EQ(listed[i], code_at(reply)) << i;
	}
	// The last call of the loop had index 9: the dump shows command 08 at byte 42 and 09 at byte
	// 44.
	EXPECT_EQ("IOConnectCallStructMethod conn1 2 "
	          "0000000000000000000000000000000000000000000000000000000000000000"
	          "0000000000000000000008000900000000000000000000000000000000000000"
	          "00000000000000000000000000000000 80 80 -> 0 80",
	          last_trace_line());
	// With ten keys, 10 is the first index past the end. 0x100 would pass for index 0 if only the
	// low byte were used, and 0xffffffff would be -1 if the index were treated as signed.
	for (uint32_t past : {10u, 11u, 0x100u, 0xffffffffu}) {
		ASSERT_EQ(0, call(key_at(past), &reply, &size));
		EXPECT_EQ(0x84, reply.bytes[40]) << past;
		// The string is built by length because a literal of NULs would convert to an empty
		// string.
		EXPECT_EQ(std::string(4, '\0'), code_at(reply)) << past;
	}
	EXPECT_EQ(0, sim_fault_count());
}

// Bad arguments on a valid connection only return an error, while using a handle that is not open
// is also counted as a fault. The checks on the fault count separate the two, so the order of the
// calls matters.
TEST_F(Smc, WrongSelectorSizesOrConnection)
{
	message sent = request("Tg0U", 9, 0), reply;
	size_t size = 80;
	EXPECT_EQ((kern_return_t)0xe00002c7,
	          IOConnectCallStructMethod(connection, 3, sent.bytes, 80, reply.bytes, &size));
	EXPECT_NE(0, IOConnectCallStructMethod(connection, 2, sent.bytes, 79, reply.bytes, &size));
	// One more than the reply's 80 bytes. The size is then set back, so that the next calls fail
	// for their own reason and not for this one.
	size = 81;
	EXPECT_NE(0, IOConnectCallStructMethod(connection, 2, sent.bytes, 80, reply.bytes, &size));
	size = 80;
	EXPECT_NE(0,
	          IOConnectCallStructMethod(connection, 2, sent.bytes, 80, reply.bytes, nullptr));
	EXPECT_EQ(0, sim_fault_count());
	// This number was never handed out as a connection.
	EXPECT_NE(0,
	          IOConnectCallStructMethod(connection + 7, 2, sent.bytes, 80, reply.bytes, &size));
	EXPECT_EQ(1, sim_fault_count());
	IOServiceClose(connection);
	EXPECT_NE(0, IOConnectCallStructMethod(connection, 2, sent.bytes, 80, reply.bytes, &size));
	EXPECT_NE(std::string::npos, last_trace_line().find("FAULT connection was already closed"));
	// Already closed above, so TearDown must not close it again.
	connection = 0;
}

/* The count is the number of key lines; a listed "#KEY" is one of them and
 * answers for itself, as it is written. */
TEST(SmcEnumeration, CountAndIndexFollowTheKeyLines)
{
	// In the third row "#KEY" holds 7 although three keys are listed, which shows that a written
	// value wins over the computed count. In the last row its info fails, so count is null and the
	// read is skipped, but the key is still listed by index.
	struct {
		const char *profile;
		kern_return_t count_info; /* return code of command 9 for "#KEY" */
		const char *count;        /* "#KEY"'s four bytes, when its info answers */
		std::vector<std::string> keys;
	} cases[] = {
		{"", 0, "\x00\x00\x00\x00", {}},
		{"smc key=Ta0P type=sp78 bytes=1a00\n", 0, "\x00\x00\x00\x01", {"Ta0P"}},
		{"smc key=Ta0P type=sp78 bytes=1a00\nsmc key=\"#KEY\" type=ui32 bytes=00000007\n"
	         "smc key=\"\x01 z\xff\" type=\"ui8 \" bytes=01\n",
	         0,
	         "\x00\x00\x00\x07",
	         {"Ta0P", "#KEY", std::string("\x01 z\xff", 4)}},
		{"smc key=\"#KEY\" type=ui32 bytes=00000001 info=fail\n",
	         static_cast<kern_return_t>(0xe00002bc),
	         nullptr,
	         {"#KEY"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.profile);
		char error[256];
		// strlen covers the whole profile because the odd key bytes \x01 and \xff are not NUL.
		ASSERT_EQ(0, sim_load_profile("test", c.profile, strlen(c.profile), error,
		                              sizeof error))
			<< error;
		io_service_t service = IOServiceGetMatchingService(kIOMainPortDefault,
		                                                   IOServiceMatching("AppleSMC"));
		io_connect_t connection = 0;
		ASSERT_EQ(0, IOServiceOpen(service, mach_task_self_, 0, &connection));
		IOObjectRelease(service);
		message reply;
		size_t size = 80;
		EXPECT_EQ(c.count_info,
		          IOConnectCallStructMethod(connection, 2, request("#KEY", 9, 0).bytes, 80,
		                                    reply.bytes, &size));
		if (c.count) {
			// The previous call wrote its reply length here, so the capacity has to be set again
			// before each call.
			size = 80;
			ASSERT_EQ(0, IOConnectCallStructMethod(connection, 2,
			                                       request("#KEY", 5, 4).bytes, 80,
			                                       reply.bytes, &size));
			EXPECT_EQ(0, memcmp(reply.bytes + 48, c.count, 4));
		}
		std::vector<std::string> keys;
		// The loop has no limit taken from the count: it runs until a reply has a nonzero result,
		// which must be 0x84. This checks the index answers independently of "#KEY".
		for (uint32_t i = 0;; ++i) {
			size = 80;
			ASSERT_EQ(0, IOConnectCallStructMethod(connection, 2, key_at(i).bytes, 80,
			                                       reply.bytes, &size));
			if (reply.bytes[40] != 0) {
				EXPECT_EQ(0x84, reply.bytes[40]);
				break;
			}
			keys.push_back(code_at(reply));
		}
		EXPECT_EQ(c.keys, keys);
		IOServiceClose(connection);
		EXPECT_EQ(0, sim_live_count());
		EXPECT_EQ(0, sim_fault_count());
	}
	// This test has no fixture to clean up after it, so it replaces the last row's profile itself.
	sim_load_default_profile();
}

// Unlike Smc, this opens nothing in advance: these tests load their own profiles, and some need
// the lookup or the open to fail.
class SmcService : public SimMachine {};

TEST_F(SmcService, PresentAbsentRefusedAndTaskPort)
{
	// When found is false the loop moves on before any open, so open and open_line are
	// placeholders in that row.
	struct {
		const char *profile;
		bool found;
		kern_return_t open;
		const char *open_line;
	} cases[] = {
		{"", true, 0, "IOServiceOpen svc1 mach_task_self_ 0 -> 0 conn1"},
		{"smc service=present\n", true, 0,
	         "IOServiceOpen svc1 mach_task_self_ 0 -> 0 conn1"},
		{"smc service=refused\n", true, NOT_PERMITTED,
	         "IOServiceOpen svc1 mach_task_self_ 0 -> 0xe00002e2"},
		{"smc service=absent\n", false, 0, ""},
	};
	for (const auto &c : cases) {
		// Loading restarts the handle numbers, which is why each row that finds the service can
		// expect svc1.
		load(c.profile);
		io_service_t service = IOServiceGetMatchingService(kIOMainPortDefault,
		                                                   IOServiceMatching("AppleSMC"));
		EXPECT_EQ(c.found, service != 0) << c.profile;
		if (!service) {
			EXPECT_EQ("IOServiceGetMatchingService kIOMainPortDefault #1 -> 0",
			          last_trace_line());
			EXPECT_EQ(0, sim_live_count()) << "the lookup consumed the dictionary";
			continue;
		}
		EXPECT_EQ(1, sim_live_count()) << "dictionary consumed, service held";
		io_connect_t connection = 0;
		EXPECT_EQ(c.open, IOServiceOpen(service, mach_task_self_, 0, &connection))
			<< c.profile;
		EXPECT_EQ(c.open_line, last_trace_line());
		// A refused open must leave the handle at 0, because the code below uses it to decide
		// whether to close.
		EXPECT_EQ(c.open == 0, connection != 0);
		IOObjectRelease(service);
		if (connection)
			IOServiceClose(connection);
		EXPECT_EQ(0, sim_live_count()) << c.profile;
		EXPECT_EQ(0, sim_fault_count()) << c.profile;
	}
}

TEST_F(SmcService, RefusesOtherTaskAndOtherClasses)
{
	load("");
	EXPECT_EQ(0u, IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("IOHID")));
	// A null dictionary finds nothing. Neither this lookup nor the one above counts as a fault,
	// since the count is 1 after the bad open below.
	EXPECT_EQ(0u, IOServiceGetMatchingService(kIOMainPortDefault, nullptr));
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	io_connect_t connection = 0;
	// Any task port other than the caller's own is refused and counted as a fault.
	EXPECT_NE(0, IOServiceOpen(service, mach_task_self_ + 1, 0, &connection));
	EXPECT_EQ(0u, connection);
	EXPECT_EQ(1, sim_fault_count());
	EXPECT_EQ(0, IOObjectRelease(service));
	EXPECT_NE(0, IOObjectRelease(service));
	EXPECT_EQ("IOObjectRelease svc1 -> 0xe00002c2 FAULT object was already released",
	          last_trace_line());
	/* Releasing 0 succeeds, as on a Mac, but a program that does it has lost
	 * track of a lookup: the trace marks it. */
	EXPECT_EQ(0, IOObjectRelease(0));
	EXPECT_EQ("IOObjectRelease 0 -> 0 FAULT object is not a service object", last_trace_line());
	EXPECT_EQ(0, sim_live_count());
}

TEST_F(SmcService, UnreleasedServiceAndUnclosedConnectionAreLive)
{
	load("");
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	io_connect_t connection = 0;
	IOServiceOpen(service, mach_task_self_, 0, &connection);
	// One for the service and one for the connection.
	EXPECT_EQ(2, sim_live_count());
	IOObjectRelease(service);
	EXPECT_EQ(1, sim_live_count());
	// The refused release leaves the connection live, so the close below is still what brings the
	// count to 0.
	EXPECT_NE(0, IOObjectRelease(connection)) << "a connection is closed, not released";
	IOServiceClose(connection);
	EXPECT_EQ(0, sim_live_count());
}

} /* namespace */
