/* The machine's identity through sysctlbyname: the profile's mac line,
 * sizes asked for and buffers too small, names it does not give, and that
 * none of it is a fallible call. */
#include <errno.h>
#include <sys/sysctl.h>

#include "sim_machine.h"

namespace {

// With the terminating zero the values take 8, 7 and 7 bytes, the lengths expected below.
const char MAC[] = "mac model=\"Mac14,2\" version=\"26.0.1\" build=25A362\n";

class Sysctl : public SimMachine {};

TEST_F(Sysctl, AnswersFromTheProfile)
{
	// The 8-byte and 7-byte buffers are the edge for "Mac14,2": 7 characters and a zero just fit
	// in 8, while 7 gives ENOMEM, writes nothing and sets the length to 0, with the 8 needed shown
	// only in the trace. A name without an answer gives ENOENT and leaves the length as it was
	// passed. An empty build="" is still an answer, 1 byte long, unlike a field left out.
	struct {
		const char *profile;
		const char *name;
		long buffer; /* the buffer's size; -1: no buffer, the size is asked for */
		int result;
		int error;
		size_t length;     /* *oldlenp afterwards */
		// Built with an explicit length so that the terminating zero is part of the comparison;
		// empty where nothing may be written.
		std::string value; /* what the buffer holds afterwards */
		const char *line;
	} cases[] = {
		{MAC, "hw.model", 64, 0, 0, 8, std::string("Mac14,2\0", 8),
	         "sysctlbyname \"hw.model\" -> 0 \"Mac14,2\""},
		{MAC, "kern.osproductversion", 64, 0, 0, 7, std::string("26.0.1\0", 7),
	         "sysctlbyname \"kern.osproductversion\" -> 0 \"26.0.1\""},
		{MAC, "kern.osversion", 64, 0, 0, 7, std::string("25A362\0", 7),
	         "sysctlbyname \"kern.osversion\" -> 0 \"25A362\""},
		{MAC, "hw.model", 8, 0, 0, 8, std::string("Mac14,2\0", 8),
	         "sysctlbyname \"hw.model\" -> 0 \"Mac14,2\""},
		{MAC, "hw.model", 7, -1, ENOMEM, 0, "", "sysctlbyname \"hw.model\" -> -1 ENOMEM 8"},
		{MAC, "hw.model", 0, -1, ENOMEM, 0, "", "sysctlbyname \"hw.model\" -> -1 ENOMEM 8"},
		{MAC, "hw.model", -1, 0, 0, 8, "", "sysctlbyname \"hw.model\" NULL -> 0 8"},
		{MAC, "hw.ncpu", 64, -1, ENOENT, 64, "", "sysctlbyname \"hw.ncpu\" -> -1 ENOENT"},
		{MAC, "hw.model.", 64, -1, ENOENT, 64, "",
	         "sysctlbyname \"hw.model.\" -> -1 ENOENT"},
		{MAC, "", -1, -1, ENOENT, 0, "", "sysctlbyname \"\" NULL -> -1 ENOENT"},
		{"", "hw.model", 64, -1, ENOENT, 64, "", "sysctlbyname \"hw.model\" -> -1 ENOENT"},
		{"mac model=M1\n", "hw.model", 64, 0, 0, 3, std::string("M1\0", 3),
	         "sysctlbyname \"hw.model\" -> 0 \"M1\""},
		{"mac model=M1\n", "kern.osversion", -1, -1, ENOENT, 0, "",
	         "sysctlbyname \"kern.osversion\" NULL -> -1 ENOENT"},
		{"mac build=\"\"\n", "kern.osversion", 64, 0, 0, 1, std::string("\0", 1),
	         "sysctlbyname \"kern.osversion\" -> 0 \"\""},
		{"mac\n", "kern.osproductversion", 64, -1, ENOENT, 64, "",
	         "sysctlbyname \"kern.osproductversion\" -> -1 ENOENT"},
		{"mac version=\"a\\\"b\\\\c\\x01\\xff\"\n", "kern.osproductversion", 64, 0, 0, 8,
	         std::string("a\"b\\c\x01\xff\0", 8),
	         "sysctlbyname \"kern.osproductversion\" -> 0 \"a\\\"b\\\\c\\x01\\xff\""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.profile) + c.name + " " + std::to_string(c.buffer));
		load(c.profile);
		char buffer[64];
		memset(buffer, '*', sizeof buffer);
		// When only the size is asked for, the length starts at 0, so an 8 afterwards must have
		// come from the call.
		size_t length = c.buffer < 0 ? 0 : static_cast<size_t>(c.buffer);
		// Cleared after the load and right before the call, so that errno reflects sysctlbyname
		// alone.
		errno = 0;
		int result =
			sysctlbyname(c.name, c.buffer < 0 ? nullptr : buffer, &length, nullptr, 0);
		EXPECT_EQ(c.result, result);
		EXPECT_EQ(c.error, errno);
		EXPECT_EQ(c.length, length);
		EXPECT_EQ(c.value, std::string(buffer, c.value.size()));
		// For a row with an empty value this looks at the first byte, which shows that a failed
		// call left the whole start of the buffer alone.
		EXPECT_EQ('*', buffer[c.value.size()]) << "nothing written past the value";
		EXPECT_EQ(c.line, last_trace_line());
		EXPECT_EQ(0, sim_fault_count());
	}
}

TEST_F(Sysctl, NotFallibleAndNoObjectHeld)
{
	// The fault would strike from the first fallible call on, so the success below shows that
	// sysctlbyname is not counted as one.
	load(std::string(MAC) + "fault from=1\n");
	char model[16];
	size_t length = sizeof model;
	EXPECT_EQ(0, sysctlbyname("hw.model", model, &length, nullptr, 0));
	EXPECT_STREQ("Mac14,2", model);
	EXPECT_EQ(0u, sim_fallible_count()) << "the fault numbering of other calls stays";
	EXPECT_EQ(0, sim_live_count());
}

TEST_F(Sysctl, SettingIsRefusedAndMisuseIsAFault)
{
	load(MAC);
	char model[16];
	size_t length = sizeof model;
	char value[] = "Mac99,9";
	// sizeof value takes in the terminating zero, hence "new 8" in the trace. The refusal is an
	// ordinary answer and adds no fault.
	EXPECT_EQ(-1, sysctlbyname("hw.model", nullptr, &length, value, sizeof value));
	EXPECT_EQ(EPERM, errno);
	EXPECT_EQ("sysctlbyname \"hw.model\" NULL new 8 -> -1 EPERM", last_trace_line());
	EXPECT_EQ(0, sim_fault_count());

	EXPECT_EQ(-1, sysctlbyname(nullptr, model, &length, nullptr, 0));
	EXPECT_EQ(EINVAL, errno);
	EXPECT_EQ("sysctlbyname NULL -> -1 EINVAL FAULT name is NULL", last_trace_line());
	// A buffer without a length pointer gives no way to tell its size, so this is misuse like the
	// null name above, and the two make the fault count 2.
	EXPECT_EQ(-1, sysctlbyname("hw.model", model, nullptr, nullptr, 0));
	EXPECT_EQ(EINVAL, errno);
	EXPECT_EQ("sysctlbyname \"hw.model\" -> -1 EINVAL FAULT length pointer is NULL",
	          last_trace_line());
	EXPECT_EQ(2, sim_fault_count());
}

TEST_F(Sysctl, SuccessLeavesErrnoAlone)
{
	load(MAC);
	char model[16];
	size_t length = sizeof model;
	// The table test starts from errno 0 and so could not notice a success that clears it; a
	// nonzero value can.
	errno = EAGAIN;
	EXPECT_EQ(0, sysctlbyname("hw.model", model, &length, nullptr, 0));
	EXPECT_EQ(EAGAIN, errno);
}

} /* namespace */
