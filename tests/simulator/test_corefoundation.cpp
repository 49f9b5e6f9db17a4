/* Ownership rules of the simulated CoreFoundation, and the faults it
 * records when a caller breaks them. */
#include <CoreFoundation/CoreFoundation.h>

#include "hid_functions.h"
#include "sim_machine.h"

namespace {

// Checks who owns an object after each CoreFoundation call, and which misuse the simulator
// records, by reading the live count, the fault count and the trace. Each test starts from an
// empty profile; those that need a named sensor or a fresh count load again. Objects appear in the
// trace under numbers that restart with a load, so expected lines such as "CFRelease #1" depend on
// the order of creation. The last trace line has to be read before another traced call is made.
class CoreFoundation : public SimMachine {
      protected:
	void SetUp() override
	{
		load("");
	}
	CFNumberRef number(int value)
	{
		// The caller owns the result and has to release it.
		return CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
	}
};

TEST_F(CoreFoundation, DictionaryWithTypeCallbacksOwnsItsValues)
{
	CFNumberRef page = number(0xFF00);
	CFNumberRef usage = number(5);
	const void *keys[] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
	const void *values[] = {page, usage};
	CFDictionaryRef d = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
	                                       &kCFTypeDictionaryKeyCallBacks,
	                                       &kCFTypeDictionaryValueCallBacks);
	ASSERT_NE(nullptr, d);
	// Two numbers and the dictionary; the constant string keys are not counted.
	EXPECT_EQ(3, sim_live_count());
	CFRelease(page);
	CFRelease(usage);
	EXPECT_EQ(3, sim_live_count()) << "the dictionary keeps both numbers alive";
	// Legal although the test has given up its own reference, because the dictionary still holds
	// one.
	EXPECT_EQ(22u, CFGetTypeID(page));
	CFRelease(d);
	EXPECT_EQ(0, sim_live_count());
	// Has to come before the deliberate misuse at the end of this test, which adds a fault.
	EXPECT_EQ(0, sim_fault_count());
	// A copy of the trace so far: two creations, the dictionary, two releases, the type query and
	// the last release make seven lines.
	std::vector<std::string> lines = trace_lines();
	ASSERT_EQ(7u, lines.size());
	EXPECT_EQ("CFNumberCreate kCFNumberIntType 65280 -> #1", lines[0]);
	EXPECT_EQ("CFNumberCreate kCFNumberIntType 5 -> #2", lines[1]);
	EXPECT_EQ("CFDictionaryCreate 2 CFSTR(\"PrimaryUsagePage\")=#1 CFSTR(\"PrimaryUsage\")=#2 "
	          "kCFTypeDictionaryKeyCallBacks kCFTypeDictionaryValueCallBacks -> #3",
	          lines[2]);
	EXPECT_EQ("CFRelease #1", lines[3]);
	EXPECT_EQ("CFGetTypeID #1 -> 22", lines[5]);
	EXPECT_EQ("CFRelease #3", lines[6]);
	/* The numbers were freed with the dictionary: using one now is a fault. */
	EXPECT_EQ(0u, CFGetTypeID(page));
	EXPECT_NE(std::string::npos, last_trace_line().find("FAULT"));
}

TEST_F(CoreFoundation, DictionaryWithoutCallbacksDoesNotRetain)
{
	CFNumberRef n = number(1);
	const void *keys[] = {CFSTR("k")};
	const void *values[] = {n};
	CFDictionaryRef d =
		CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, nullptr, nullptr);
	ASSERT_NE(nullptr, d);
	CFRelease(n);
	// Only the dictionary is left: with null callbacks it took no reference, so the number was
	// freed by its one release. The stored pointer now dangles and must not be used.
	EXPECT_EQ(1, sim_live_count());
	CFRelease(d);
	EXPECT_EQ(0, sim_live_count());
	// Had the dictionary released its value on destruction, that second release would have been
	// recorded here.
	EXPECT_EQ(0, sim_fault_count());
}

/* A number's type id is the one CFNumberGetTypeID gives, and no other kind's. */
TEST_F(CoreFoundation, NumberTypeIdIsTheNumbersOnly)
{
	CFNumberRef n = number(5);
	CFTypeID number_id = CFNumberGetTypeID();
	EXPECT_EQ("CFNumberGetTypeID -> 22", last_trace_line());
	EXPECT_EQ(number_id, CFGetTypeID(n));
	EXPECT_NE(number_id, CFGetTypeID(CFSTR("Product")));
	CFRelease(n);
	EXPECT_EQ(0, sim_fault_count());
}

TEST_F(CoreFoundation, ReleaseFaults)
{
	struct {
		const char *what;
		void (*act)(CFNumberRef);
		const char *line;
	} cases[] = {
		{"release of NULL", [](CFNumberRef) { CFRelease(nullptr); },
	         "CFRelease NULL FAULT object is NULL"},
		{"double release",
	         [](CFNumberRef n) {
			 CFRelease(n);
			 CFRelease(n);
		 },
	         "CFRelease #1 FAULT object #1 was already freed"},
		{"foreign pointer",
	         [](CFNumberRef) {
			 // Its address is valid memory but was not handed out by the simulator. Being static,
			 // it can be used in a lambda without captures, as the function pointer requires.
			 static int x;
			 CFRelease(&x);
		 },
	         "CFRelease foreign FAULT object is not an object of this platform"},
	};
	for (const auto &c : cases) {
		// Resets the fault count and the numbering, so the number is #1 in each case and exactly
		// one fault is expected.
		load("");
		CFNumberRef n = number(7);
		c.act(n);
		EXPECT_EQ(c.line, last_trace_line()) << c.what;
		EXPECT_EQ(1, sim_fault_count()) << c.what;
	}
}

TEST_F(CoreFoundation, WrongKindIsAFault)
{
	CFNumberRef n = number(7);
	// A call on the wrong kind of object returns 0 or false and records a fault instead of reading
	// the object as something else.
	EXPECT_EQ(0, CFArrayGetCount((CFArrayRef)n));
	EXPECT_EQ("CFArrayGetCount #1 -> 0 FAULT array is a number, not an array",
	          last_trace_line());
	char buffer[8] = "xxxxxxx";
	EXPECT_FALSE(CFStringGetCString((CFStringRef)n, buffer, 8, kCFStringEncodingUTF8));
	// Byte 0 is kept too, unlike a conversion that fails for lack of room, which zeroes it.
	EXPECT_STREQ("xxxxxxx", buffer);
	EXPECT_EQ(2, sim_fault_count());
}

TEST_F(CoreFoundation, ConstantStringsAreInternedAndNeverLive)
{
	CFStringRef a = CFSTR("Product");
	// Equal text gives the same pointer, and the comparison is case-sensitive.
	EXPECT_EQ(a, CFSTR("Product"));
	EXPECT_NE(a, CFSTR("product"));
	EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(a));
	// Releasing a constant is allowed and frees nothing; the trace shows it by its text instead of
	// a number.
	CFRelease(a);
	EXPECT_EQ(0, sim_live_count());
	EXPECT_EQ(0, sim_fault_count());
	EXPECT_EQ("CFRelease CFSTR(\"Product\")", last_trace_line());
}

/* Copies bytes and a terminator when they fit; otherwise false, with only
 * byte 0 set to zero (nothing at all with no room), so the name reads empty. */
TEST_F(CoreFoundation, GetCStringFitsOrLeavesTheEmptyName)
{
	struct {
		size_t length;
		CFIndex buffer_size;
		bool fits;
		bool emptied; /* false: byte 0 holds the name, or nothing was written */
	} cases[] = {
		{0, 256, true, false},   {255, 256, true, false}, {256, 256, false, true},
		{300, 256, false, true}, {5, 1, false, true},     {5, 0, false, false},
	};
	for (const auto &c : cases) {
		std::string name(c.length, 'g');
		// Every seventh byte differs from the filling (A at 0, H at 7, O at 14), so shifted or
		// misplaced bytes do not compare equal.
		for (size_t i = 0; i < c.length; i += 7)
			name[i] = static_cast<char>('A' + i % 26);
		std::string text = "hid product=\"";
		for (char ch : name) {
			char escaped[8];
			// Each byte is written as an escape, 'A' as \x41: four characters and a terminator,
			// which fit in 8.
			snprintf(escaped, sizeof escaped, "\\x%02x",
			         static_cast<unsigned char>(ch));
			text += escaped;
		}
		load(text + "\" temp=1\n");
		CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
		CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
		CFTypeRef property = IOHIDServiceClientCopyProperty(
			CFArrayGetValueAtIndex(services, 0), CFSTR("Product"));
		ASSERT_NE(nullptr, property);
		// 300 bytes, more than any size passed below, so a write beyond the stated size replaces a
		// '*' and is seen.
		std::vector<char> buffer(300, '*');
		Boolean ok = CFStringGetCString(static_cast<CFStringRef>(property), buffer.data(),
		                                c.buffer_size, kCFStringEncodingUTF8);
		SCOPED_TRACE(std::to_string(c.length) + " in " + std::to_string(c.buffer_size));
		EXPECT_EQ(c.fits, ok != 0);
		std::string expected(300, '*');
		// The terminator counts: length 255 replaces 256 bytes, and length 0 replaces one. For 5
		// in 1 only byte 0 changes, and for 5 in 0 nothing does.
		if (c.fits)
			expected.replace(0, c.length + 1, name + '\0');
		if (c.emptied)
			expected[0] = '\0';
		EXPECT_EQ(expected, std::string(buffer.data(), buffer.size()));
		CFRelease(property);
		CFRelease(services);
		CFRelease(client);
		EXPECT_EQ(0, sim_live_count());
		EXPECT_EQ(0, sim_fault_count());
	}
}

TEST_F(CoreFoundation, GetCStringTraceShowsTheBytesWritten)
{
	// After C++ and profile escapes the name is GPU, a space, "1" in quotes and the byte 1, eight
	// bytes in all. The trace has to escape the quotes and that byte again.
	load("hid product=\"GPU \\\"1\\\"\\x01\" temp=1\n");
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	CFTypeRef name = IOHIDServiceClientCopyProperty(CFArrayGetValueAtIndex(services, 0),
	                                                CFSTR("Product"));
	char buffer[256];
	EXPECT_TRUE(CFStringGetCString((CFStringRef)name, buffer, 256, kCFStringEncodingUTF8));
	EXPECT_EQ("CFStringGetCString #4 256 kCFStringEncodingUTF8 -> true \"GPU \\\"1\\\"\\x01\"",
	          last_trace_line());
	EXPECT_FALSE(CFStringGetCString((CFStringRef)name, buffer, 4, kCFStringEncodingUTF8));
	// The empty quotes stand for the zeroed byte 0. With size 0 nothing is written, so the next
	// line expects no quotes at all.
	EXPECT_EQ("CFStringGetCString #4 4 kCFStringEncodingUTF8 -> false \"\"", last_trace_line());
	EXPECT_FALSE(CFStringGetCString((CFStringRef)name, buffer, 0, kCFStringEncodingUTF8));
	EXPECT_EQ("CFStringGetCString #4 0 kCFStringEncodingUTF8 -> false", last_trace_line());
	CFRelease(name);
	CFRelease(services);
	CFRelease(client);
}

} /* namespace */
