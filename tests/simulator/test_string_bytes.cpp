/* A string's length and its UTF-8 bytes in pieces, as CFStringGetLength and
 * CFStringGetBytes give them: the length in UTF-16 units, whole characters
 * only, no terminator, and what each call leaves in the caller's outputs. */
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "hid_functions.h"
#include "sim_machine.h"

namespace {

/* "GPU ", a two-byte character, a four-byte one (two UTF-16 units) and
 * "x": 11 bytes, 8 units. */
const char NAME[] = "GPU \xc3\xa9\xf0\x9f\x98\x80x";
// The same bytes as NAME in the profile's escapes, which the trace also uses, so the two must
// change together. Units and bytes part after "GPU ": the two-byte character is unit 4 at bytes
// 4-5, the four-byte one units 5-6 at bytes 6-9, and "x" unit 7 at byte 10.
const char NAME_IN_PROFILE[] = "\"GPU \\xc3\\xa9\\xf0\\x9f\\x98\\x80x\"";

// Holds the three references a test needs to reach one name. The expected trace lines rely on the
// order in which open makes them: the array is #2 and the name #4.
class StringBytes : public SimMachine {
      protected:
	CFTypeRef client = nullptr;
	CFArrayRef services = nullptr;
	CFStringRef name = nullptr;

	// Each test calls this once, before anything else, since TearDown releases the client and the
	// array without asking whether they exist. The faults text follows the hid line, so it can
	// hold further profile lines.
	void open(const std::string &faults)
	{
		load(std::string("hid product=") + NAME_IN_PROFILE + " temp=1\n" + faults);
		client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
		services = IOHIDEventSystemClientCopyServices(client);
		name = static_cast<CFStringRef>(IOHIDServiceClientCopyProperty(
			CFArrayGetValueAtIndex(services, 0), CFSTR("Product")));
		// A failure here leaves only open, not the test that called it.
		ASSERT_NE(nullptr, name);
	}
	void TearDown() override
	{
		// name is null when the property could not be copied, and CFRelease does not accept null.
		if (name != nullptr)
			CFRelease(name);
		CFRelease(services);
		CFRelease(client);
		// Counted after the three releases, so an object that a call under test made and left
		// behind shows up here.
		EXPECT_EQ(0, sim_live_count());
		SimMachine::TearDown();
	}
};

TEST_F(StringBytes, LengthCountsUtf16Units)
{
	open("");
	EXPECT_EQ(8, CFStringGetLength(name));
	EXPECT_EQ("CFStringGetLength #4 -> 8", last_trace_line());
	// The cast passes an array where a string is due. The call answers 0 and records a fault
	// instead of reading the object as a string.
	EXPECT_EQ(0, CFStringGetLength(reinterpret_cast<CFStringRef>(services)));
	EXPECT_EQ("CFStringGetLength #2 -> 0 FAULT string is an array, not a string",
	          last_trace_line());
}

/* A well-formed UTF-8 sequence is one character (two units past U+FFFF);
 * a name with any other sequence is refused, as no Mac gives one. */
TEST(StringCharacters, OnlyWellFormedSequencesAreCharacters)
{
	// No length is negative, so -1 cannot be mistaken for a real count.
	const CFIndex REFUSED = -1;
	// Most rows sit in pairs on either side of a UTF-8 limit: e0 a0 80 is the first three-byte
	// character, while e0 80 80 spells a smaller value in too many bytes; ed 9f bf is the last
	// before the surrogates, which begin at ed a0 80; f4 8f bf bf is U+10FFFF and f4 90 80 80 lies
	// past it. A zero byte inside a name counts as a character like the rest, so "a\x00b" has 3
	// units.
	const struct {
		const char *bytes; /* as a quoted profile value */
		CFIndex units;
	} cases[] = {
		{"\"\\xc3\\xa9\"", 1},
		{"\"\\xc1\\xbf\"", REFUSED},
		{"\"\\xc3\"", REFUSED},
		{"\"\\xe2\\x82\"", REFUSED},
		{"\"\\xe0\\xa0\\x80\"", 1},
		{"\"\\xe0\\x80\\x80\"", REFUSED},
		{"\"\\xed\\x9f\\xbf\"", 1},
		{"\"\\xed\\xa0\\x80\"", REFUSED},
		{"\"\\xf0\\x90\\x80\\x80\"", 2},
		{"\"\\xf0\\x8f\\xbf\\xbf\"", REFUSED},
		{"\"\\xf4\\x8f\\xbf\\xbf\"", 2},
		{"\"\\xf4\\x90\\x80\\x80\"", REFUSED},
		{"\"\\xe2\\x82\\xac\\x80\"", REFUSED},
		{"\"a\\x00b\"", 3},
		{"\"\\xe2\\x82A\"", REFUSED},
	};
	for (const auto &c : cases) {
		std::string error =
			load_machine(std::string("hid product=") + c.bytes + " temp=1\n");
		if (c.units == REFUSED) {
			EXPECT_NE(std::string::npos, error.find("is not UTF-8"))
				<< c.bytes << ": " << error;
			// A refused profile leaves an empty machine, with no service 0 for the calls below to
			// index.
			continue;
		}
		ASSERT_EQ("", error) << c.bytes;
		CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
		CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
		CFTypeRef name = IOHIDServiceClientCopyProperty(CFArrayGetValueAtIndex(services, 0),
		                                                CFSTR("Product"));
		EXPECT_EQ(c.units, CFStringGetLength(static_cast<CFStringRef>(name))) << c.bytes;
		CFRelease(name);
		CFRelease(services);
		CFRelease(client);
		// Each load resets the objects, so the count is that of this row alone.
		EXPECT_EQ(0, sim_live_count());
	}
	// This test has no fixture to clean up after it, so it restores the default machine itself.
	sim_load_default_profile();
}

/* Each row presets the buffer and the size to sentinels and checks what the
 * call leaves in both, and what it returns. */
TEST_F(StringBytes, BytesAreWholeCharactersThatFitWithoutTerminator)
{
	// The sizes step over the character edges. With 5 bytes, "GPU " takes 4 and the next character
	// would end at 6, so the call stops at 4 units and 4 bytes; with 6 it fits, giving 5 and 6.
	// With 9 the four-byte character would end at 10, so the answer is still 5 and 6. Range 5+3
	// starts at byte 6 and needs 4 + 1 = 5 bytes.
	const struct {
		const char *what;
		CFRange range;
		CFStringEncoding encoding;
		Boolean external;
		bool buffer;
		CFIndex size;
		CFIndex converted;
		CFIndex used;
		size_t from;      /* the bytes written are NAME[from .. from + used) */
		const char *line; /* the trace line after "CFStringGetBytes #4 " */
	} cases[] = {
		{"no buffer: the size the range needs",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         false,
	         0,
	         8,
	         11,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false NULL -> 8 11"},
		{"all of it",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         64,
	         8,
	         11,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false 64 -> 8 11 "
	         "\"GPU \\xc3\\xa9\\xf0\\x9f\\x98\\x80x\""},
		{"a two-byte character does not fit in one byte",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         5,
	         4,
	         4,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false 5 -> 4 4 \"GPU \""},
		{"it fits in two",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         6,
	         5,
	         6,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false 6 -> 5 6 \"GPU \\xc3\\xa9\""},
		{"a four-byte character does not fit in three",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         9,
	         5,
	         6,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false 9 -> 5 6 \"GPU \\xc3\\xa9\""},
		{"a range inside",
	         {5, 3},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         64,
	         3,
	         5,
	         6,
	         "5+3 kCFStringEncodingUTF8 0 false 64 -> 3 5 \"\\xf0\\x9f\\x98\\x80x\""},
		{"an empty range",
	         {8, 0},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         64,
	         0,
	         0,
	         0,
	         "8+0 kCFStringEncodingUTF8 0 false 64 -> 0 0"},
		{"no room at all",
	         {0, 8},
	         kCFStringEncodingUTF8,
	         false,
	         true,
	         0,
	         0,
	         0,
	         0,
	         "0+8 kCFStringEncodingUTF8 0 false 0 -> 0 0"},
		{"another encoding",
	         {0, 8},
	         0x0600,
	         false,
	         true,
	         64,
	         0,
	         0,
	         0,
	         "0+8 0x600 0 false 64 -> 0 0"},
	};
	open("");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		UInt8 buffer[64];
		memset(buffer, '*', sizeof buffer);
		// A value no call gives, so rows that expect 0 prove that the call wrote the output.
		CFIndex used = -7;
		CFIndex converted = CFStringGetBytes(name, c.range, c.encoding, 0, c.external,
		                                     c.buffer ? buffer : nullptr, c.size, &used);
		EXPECT_EQ(c.converted, converted);
		EXPECT_EQ(c.used, used);
		if (c.buffer) {
			EXPECT_EQ(0, memcmp(buffer, NAME + c.from, static_cast<size_t>(c.used)));
		}
		// The first byte after the result must still be the sentinel, which also rules out a
		// terminator. Without a buffer nothing was passed, and index 0 is merely a byte known to
		// be untouched.
		EXPECT_EQ('*', buffer[c.buffer ? c.used : 0]) << "nothing past the bytes written";
		EXPECT_EQ(std::string("CFStringGetBytes #4 ") + c.line, last_trace_line());
	}
	// Short buffers and an encoding that is not supported are ordinary answers, not faults.
	EXPECT_EQ(0, sim_fault_count());
}

/* A call the platform would stop the program for is a fault; it writes nothing. */
TEST_F(StringBytes, RangeOutsideOrSplittingACharacterIsAFault)
{
	// Units 5 and 6 are the two halves of the four-byte character, so the range 6+1 begins in its
	// middle. 0+9 runs one past the 8 units.
	const struct {
		CFRange range;
		Boolean external;
		const char *fault;
	} cases[] = {
		{{0, 9}, false, "range 0+9 is outside the string's 8 units"},
		{{-1, 2}, false, "range -1+2 is outside the string's 8 units"},
		{{6, 1}, false, "a range that splits a character is not simulated"},
		{{0, 8}, true, "an external representation is not simulated"},
	};
	open("");
	for (const auto &c : cases) {
		UInt8 buffer[64];
		memset(buffer, '*', sizeof buffer);
		CFIndex used = -7;
		EXPECT_EQ(0, CFStringGetBytes(name, c.range, kCFStringEncodingUTF8, 0, c.external,
		                              buffer, 64, &used));
		EXPECT_EQ(0, used);
		EXPECT_EQ('*', buffer[0]);
		std::string line = last_trace_line();
		EXPECT_NE(std::string::npos, line.find(std::string(" -> 0 0 FAULT ") + c.fault))
			<< line;
	}
	// One fault for each row, all counted since the single load in open.
	EXPECT_EQ(4, sim_fault_count());
}

/* The call is fallible: the fourth of this run (client, services, property). */
TEST_F(StringBytes, FailedCallWritesNothing)
{
	// The number depends on open making exactly three fallible calls; another one added there
	// would move the fault off CFStringGetBytes.
	open("fault call=4\n");
	UInt8 buffer[64];
	memset(buffer, '*', sizeof buffer);
	CFIndex used = -7;
	EXPECT_EQ(0, CFStringGetBytes(name, CFRangeMake(0, 8), kCFStringEncodingUTF8, 0, false,
	                              buffer, 64, &used));
	EXPECT_EQ(0, used);
	EXPECT_EQ('*', buffer[0]);
	// Lower-case "fault" marks a failure the profile asked for; misuse by the caller is written
	// "FAULT" with a reason.
	EXPECT_EQ("CFStringGetBytes #4 0+8 kCFStringEncodingUTF8 0 false 64 -> 0 0 fault",
	          last_trace_line());
	// call=4 strikes that call alone, so the same request now succeeds and converts all 8 units.
	EXPECT_EQ(8, CFStringGetBytes(name, CFRangeMake(0, 8), kCFStringEncodingUTF8, 0, false,
	                              buffer, 64, &used));
}

} /* namespace */
