/* Fault directives: which call fails, how it fails, and that the count of
 * fallible calls follows run order. */
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <dlfcn.h>

#include "hid_functions.h"
#include "sim_machine.h"

namespace {

// Makes chosen platform calls fail through directives in the profile and checks which calls
// failed, what they returned and how they were counted. Most tests append directives to one
// working machine description, run a fixed sequence of calls and compare a string with one
// character per step. The sequences are written so that a failure leaves later call numbers
// predictable, so inserting a fallible call shifts the numbers in the tables. Releases are
// conditional, which lets the same code run under any combination of failures and still end with
// nothing alive.
const char IOKIT[] = "/System/Library/Frameworks/IOKit.framework/IOKit";

/* One of each fallible call, in a fixed order; records which failed.
 * Fallible call numbers: 1 dlopen, 2 dlsym, 3 client, 4 number, 5 number,
 * 6 dictionary, 7 services, 8 property, 9 string, 10 event, 11 matching,
 * 12 lookup, 13 open, 14 struct method. */
std::string run_every_fallible_call()
{
	// One character per step: a dot for success, otherwise the step's letter. A step skipped
	// because its input is missing also gets its letter, so a failed client reads
	// "..C...APGE....".
	std::string failed;
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	failed += library ? '.' : 'L';
	void *symbol = library ? dlsym(library, "IOHIDEventGetFloatValue") : nullptr;
	failed += symbol ? '.' : 'S';
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	failed += client ? '.' : 'C';
	int page = 0xFF00, usage = 5;
	CFNumberRef n1 = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
	failed += n1 ? '.' : '1';
	CFNumberRef n2 = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &usage);
	failed += n2 ? '.' : '2';
	const void *keys[] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
	const void *values[] = {n1, n2};
	// If a number is missing, an empty dictionary is created instead. The dictionary call thus
	// still takes place as number 6, and later calls keep their numbers: with call=4 and call=13
	// the open is still the thirteenth.
	CFDictionaryRef d = n1 && n2 ? CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
	                                                  &kCFTypeDictionaryKeyCallBacks,
	                                                  &kCFTypeDictionaryValueCallBacks)
	                             : CFDictionaryCreate(kCFAllocatorDefault, nullptr, nullptr, 0,
	                                                  nullptr, nullptr);
	failed += d ? '.' : 'D';
	CFArrayRef services = client ? IOHIDEventSystemClientCopyServices(client) : nullptr;
	failed += services ? '.' : 'A';
	// Borrowed from the array, so it is not released below and must not be used after the array is
	// gone.
	CFTypeRef service = services ? CFArrayGetValueAtIndex(services, 0) : nullptr;
	CFTypeRef name =
		service ? IOHIDServiceClientCopyProperty(service, CFSTR("Product")) : nullptr;
	failed += name ? '.' : 'P';
	char buffer[256] = "untouched";
	Boolean converted = name ? CFStringGetCString(static_cast<CFStringRef>(name), buffer, 256,
	                                              kCFStringEncodingUTF8)
	                         : 0;
	// G means the text is still there, because the conversion failed without writing or was
	// skipped; a question mark means a failed conversion changed the buffer.
	failed += converted ? '.' : (strcmp(buffer, "untouched") == 0 ? 'G' : '?');
	CFTypeRef event = service ? IOHIDServiceClientCopyEvent(service, 15, nullptr, 0) : nullptr;
	failed += event ? '.' : 'E';
	CFMutableDictionaryRef matching = IOServiceMatching("AppleSMC");
	failed += matching ? '.' : 'M';
	// Called even with a null dictionary, so it is counted when matching fails. It consumes the
	// dictionary whether or not it finds a service, which is why there is no release for it below.
	io_service_t smc = IOServiceGetMatchingService(kIOMainPortDefault, matching);
	failed += smc ? '.' : 'F';
	io_connect_t connection = 0;
	// The -1 marks a call that was not made; any nonzero value would do.
	kern_return_t opened = smc ? IOServiceOpen(smc, mach_task_self_, 0, &connection) : -1;
	failed += opened == 0 ? '.' : 'O';
	// The key Tg0U in little-endian order; the bytes not listed are zero. Byte 42 then takes the
	// command for key information.
	unsigned char sent[80] = {0x55, 0x30, 0x67, 0x54}, reply[80];
	sent[42] = 9;
	size_t size = 80;
	kern_return_t called =
		connection ? IOConnectCallStructMethod(connection, 2, sent, 80, reply, &size) : -1;
	failed += called == 0 ? '.' : 'X';
	// Only what was obtained is released, since CFRelease of NULL is itself recorded as a fault
	// and would spoil the count the tests check.
	if (connection)
		IOServiceClose(connection);
	if (smc)
		IOObjectRelease(smc);
	if (event)
		CFRelease(event);
	if (name)
		CFRelease(name);
	if (services)
		CFRelease(services);
	if (d)
		CFRelease(d);
	if (n2)
		CFRelease(n2);
	if (n1)
		CFRelease(n1);
	if (client)
		CFRelease(client);
	if (library)
		dlclose(library);
	return failed;
}

// One sensor and one key are enough for all fourteen steps to succeed, so a letter in the result
// comes from the added directive. The text ends with a newline so that a directive can follow.
const char MACHINE[] = "hid product=\"GPU\" temp=40\nsmc key=Tg0U type=sp78 bytes=2800\n";

class Faults : public SimMachine {};

TEST_F(Faults, EachDirectiveFailsItsCall)
{
	// Directives that match no call change nothing: dlsym= with a name that is not looked up,
	// exchange=2 when there is one exchange, from=15 when there are fourteen calls. With from=11,
	// matching and lookup fail themselves, while open and exchange are skipped.
	struct {
		const char *fault;
		const char *failed;
	} cases[] = {
		{"", ".............."},
		{"fault dlopen\n", "LS............"}, /* no library: no symbol either */
		{"fault dlsym=IOHIDEventGetFloatValue\n", ".S............"},
		{"fault dlsym=IOHIDEventSystemClientCreate\n", ".............."},
		{"fault client\n", "..C...APGE...."},
		{"fault number=1\n", "...1.........."},
		{"fault number=2\n", "....2........."},
		{"fault dictionary\n", ".....D........"},
		{"fault services\n", "......APGE...."},
		{"fault exchange=1\n", ".............X"},
		{"fault exchange=2\n", ".............."},
		{"fault call=1\n", "LS............"},
		{"fault call=9\n", "........G....."},
		{"fault call=14\n", ".............X"},
		{"fault call=4\nfault call=13\n", "...1........OX"},
		{"fault from=11\n", "..........MFOX"},
		{"fault from=15\n", ".............."},
	};
	for (const auto &c : cases) {
		load(std::string(MACHINE) + c.fault);
		EXPECT_EQ(c.failed, run_every_fallible_call()) << c.fault;
		EXPECT_EQ(0, sim_live_count()) << c.fault;
		// This counts misuse by the caller, not the failures ordered by the profile, so it stays 0
		// even when calls fail.
		EXPECT_EQ(0, sim_fault_count()) << c.fault << sim_trace_text();
	}
}

TEST_F(Faults, FallibleCallsAreCountedInRunOrder)
{
	load(MACHINE);
	run_every_fallible_call();
	EXPECT_EQ(14u, sim_fallible_count());
	// Seven calls need no earlier result and are still made: dlopen, client, two numbers,
	// dictionary, matching and lookup.
	load(std::string(MACHINE) + "fault from=1\n");
	run_every_fallible_call();
	/* Each failure skips the calls that needed its result: no dlsym, no
	 * services, name, event, open or exchange. */
	EXPECT_EQ(7u, sim_fallible_count());
}

TEST_F(Faults, CallFailsOnlyOnceFromFailsEveryLaterCall)
{
	load(std::string(MACHINE) + "fault call=1\n");
	EXPECT_EQ(nullptr, dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL));
	EXPECT_EQ("dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" "
	          "RTLD_LAZY|RTLD_LOCAL -> null fault",
	          last_trace_line());
	// The same call made again succeeds, because call=1 applied to the first one only.
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	EXPECT_NE(nullptr, library);
	dlclose(library);
	// The new load restarts the count, so the first number is call 1 and succeeds, and the five
	// after it fail.
	load(std::string(MACHINE) + "fault from=2\n");
	int v = 1;
	CFNumberRef first = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &v);
	EXPECT_NE(nullptr, first);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(nullptr, CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &v));
	EXPECT_EQ("CFNumberCreate kCFNumberIntType 1 -> null fault", last_trace_line());
	CFRelease(first);
}

/* A word with an occurrence counts only the calls of its own function;
 * call= counts every fallible call. */
TEST_F(Faults, OccurrencesCountTheirOwnFunctionsCalls)
{
	// The lookup and open are calls 1 to 3, so the five loop steps are calls 4 to 8. Thus call=6
	// hits the second exchange, and from=7 the second number and third exchange. In the last case
	// both directives name the same call, which fails once.
	struct {
		const char *fault;
		const char *failed; /* exchange, number, exchange, number, exchange */
	} cases[] = {
		{"", "....."},
		{"fault exchange=2\n", "..X.."},
		{"fault exchange=3\n", "....X"},
		{"fault exchange=4\n", "....."},
		{"fault number=2\n", "...2."},
		{"fault exchange=3\nfault number=1\n", ".1..X"},
		{"fault call=6\n", "..X.."}, /* after the lookup's three calls */
		{"fault from=7\n", "...2X"},
		{"fault exchange=1\nfault call=4\n", "X...."},
	};
	for (const auto &c : cases) {
		load(std::string(MACHINE) + c.fault);
		io_service_t smc = IOServiceGetMatchingService(kIOMainPortDefault,
		                                               IOServiceMatching("AppleSMC"));
		io_connect_t connection = 0;
		// Stops the test here if the setup fails, since the loop needs an open connection.
		ASSERT_EQ(0, IOServiceOpen(smc, mach_task_self_, 0, &connection)) << c.fault;
		IOObjectRelease(smc);
		std::string failed;
		for (int i = 0; i < 5; ++i) {
			// Odd steps create a number and even steps exchange a message, so each kind's own
			// count differs from the overall one.
			if (i % 2) {
				int v = i;
				CFNumberRef n =
					CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &v);
				failed += n ? '.' : (i == 1 ? '1' : '2');
				if (n)
					CFRelease(n);
				continue;
			}
			unsigned char sent[80] = {0x55, 0x30, 0x67, 0x54}, reply[80];
			sent[42] = 9;
			size_t size = 80;
			kern_return_t called =
				IOConnectCallStructMethod(connection, 2, sent, 80, reply, &size);
			failed += called == 0 ? '.' : 'X';
			if (called != 0) {
				EXPECT_EQ((kern_return_t)0xe00002bc, called);
				EXPECT_EQ(80u, size) << "the reply size is left as it was";
				// The trace holds all 80 sent bytes as 160 hex digits, with 09 at byte 42, then
				// both sizes, the result and the unchanged reply size.
				EXPECT_EQ(
					std::string(
						"IOConnectCallStructMethod conn1 2 "
						"5530675400000000000000000000000000000000000000000000000000000000"
						"0000000000000000000009000000000000000000000000000000000000000000"
						"00000000000000000000000000000000 80 80 -> 0xe00002bc 80 fault"),
					last_trace_line());
			}
		}
		EXPECT_EQ(c.failed, failed) << c.fault;
		// Three setup calls and five loop steps; a failed call counts as well, so the total is the
		// same in each case.
		EXPECT_EQ(8u, sim_fallible_count()) << c.fault;
		IOServiceClose(connection);
		EXPECT_EQ(0, sim_live_count()) << c.fault;
		EXPECT_EQ(0, sim_fault_count()) << c.fault;
	}
}

TEST_F(Faults, FailureValuesOfEachCall)
{
	load(std::string(MACHINE) + "fault from=1\n");
	int v = 5;
	EXPECT_EQ(nullptr, CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &v));
	EXPECT_EQ(nullptr, IOServiceMatching("AppleSMC"));
	EXPECT_EQ("IOServiceMatching \"AppleSMC\" -> null fault", last_trace_line());
	// Matching is call 1 and succeeds, so the lookup fails while holding a real dictionary, #1.
	// Service handles report failure as 0, where the functions above return null.
	load(std::string(MACHINE) + "fault call=2\n");
	CFMutableDictionaryRef matching = IOServiceMatching("AppleSMC");
	EXPECT_EQ(0u, IOServiceGetMatchingService(kIOMainPortDefault, matching));
	EXPECT_EQ("IOServiceGetMatchingService kIOMainPortDefault #1 -> 0 fault",
	          last_trace_line());
	EXPECT_EQ(0, sim_live_count()) << "a failed lookup still consumes the dictionary";
}

} /* namespace */
