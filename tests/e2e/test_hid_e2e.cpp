/* hidthermal as built, on simulated machines: the whole line, the exit
 * status, standard error and the platform calls recorded in the trace. */
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_lines.h"
#include "output_grammar.h"
#include "run_checks.h"

using lines = std::vector<std::string>;

// The line of a run that got no reading: three null temperatures, two zero counts and the token.
static std::string failed_line(const char *token)
{
	return hid_line("null", "null", "null", 0, 0, token);
}

// The left side is taken by value, so constants such as LOADED are copied and never changed. A
// bare braced list cannot be an operand of +, which is why the rows below write lines{...}.
static lines operator+(lines a, const lines &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// The order matters: lookups() expects the dlsym calls in just this sequence.
static const char *const HID_FUNCTIONS[] = {
	"IOHIDEventSystemClientCreate",       "IOHIDEventSystemClientSetMatching",
	"IOHIDEventSystemClientCopyServices", "IOHIDServiceClientCopyProperty",
	"IOHIDServiceClientCopyEvent",        "IOHIDEventGetFloatValue",
};

static const lines LOADED = {
	"dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" RTLD_LAZY|RTLD_LOCAL -> lib1"};

/* The six lookups, the one named failing (none when missing is null). */
static lines lookups(const char *missing)
{
	lines out;
	// The loop does not stop at the missing name. The program is expected to try all six lookups
	// before it gives up, so every one appears in the trace.
	for (const char *name : HID_FUNCTIONS)
		out.push_back(
			std::string("dlsym lib1 \"") + name + "\" -> " +
			(missing != nullptr && std::string(missing) == name ? "null fault" : "ok"));
	return out;
}

// The simulator numbers objects in the order they are handed out: client #1, numbers #2 and #3,
// dictionary #4, service list #5. A failed call uses up no number, so later ones move down.
static const lines CLIENT = {"IOHIDEventSystemClientCreate -> #1"};
// 65280 is 0xff00, the page that the matching line further down shows in hexadecimal.
static const lines NUMBERS = {"CFNumberCreate kCFNumberIntType 65280 -> #2",
                              "CFNumberCreate kCFNumberIntType 5 -> #3"};
// The result is left off so that the same call can end in "#4" or in "null fault". It must be
// defined before MATCHING, which is built from it when the program starts.
static const std::string DICTIONARY =
	"CFDictionaryCreate 2 CFSTR(\"PrimaryUsagePage\")=#2 CFSTR(\"PrimaryUsage\")=#3 "
	"kCFTypeDictionaryKeyCallBacks kCFTypeDictionaryValueCallBacks -> ";
// The numbers can be released as soon as the dictionary exists, because its type callbacks retain
// them. The dictionary itself goes once the client has been given it.
static const lines MATCHING = {DICTIONARY + "#4", "CFRelease #2", "CFRelease #3",
                               "IOHIDEventSystemClientSetMatching #1 #4 -> page=0xff00 usage=0x5",
                               "CFRelease #4"};
static const lines UNLOADED = {"dlclose lib1 -> 0"};

// One way to stop the opening: the profile lines that cause it, the token printed, and the
// complete list of platform calls expected, in order.
struct open_failure {
	const char *fault;
	const char *token;
	lines calls;
};

// Each row releases only what was obtained before the failure, with the client and then the
// library last. Both CFNumberCreate calls are made even if the first fails. The surviving number
// is then #2 and is released, while a null one is not, since CFRelease must not be given NULL.
TEST(HidEndToEnd, EachOpenStageFailingReleasesWhatItHeldInOrder)
{
	const open_failure cases[] = {
		{"fault dlopen",
	         "iokit_unavailable",
	         {"dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" RTLD_LAZY|RTLD_LOCAL "
	          "-> null fault"}},
		{"fault dlsym=IOHIDEventSystemClientCreate", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDEventSystemClientCreate") + UNLOADED},
		{"fault dlsym=IOHIDEventSystemClientSetMatching", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDEventSystemClientSetMatching") + UNLOADED},
		{"fault dlsym=IOHIDEventSystemClientCopyServices", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDEventSystemClientCopyServices") + UNLOADED},
		{"fault dlsym=IOHIDServiceClientCopyProperty", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDServiceClientCopyProperty") + UNLOADED},
		{"fault dlsym=IOHIDServiceClientCopyEvent", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDServiceClientCopyEvent") + UNLOADED},
		{"fault dlsym=IOHIDEventGetFloatValue", "iohid_symbols_unavailable",
	         LOADED + lookups("IOHIDEventGetFloatValue") + UNLOADED},
		{"fault client", "iohid_client_unavailable",
	         LOADED + lookups(nullptr) + lines{"IOHIDEventSystemClientCreate -> null fault"} +
	                 UNLOADED},
		{"fault number=1", "matching_failed",
	         LOADED + lookups(nullptr) + CLIENT +
	                 lines{"CFNumberCreate kCFNumberIntType 65280 -> null fault",
	                       "CFNumberCreate kCFNumberIntType 5 -> #2", "CFRelease #2",
	                       "CFRelease #1"} +
	                 UNLOADED},
		{"fault number=2", "matching_failed",
	         LOADED + lookups(nullptr) + CLIENT +
	                 lines{"CFNumberCreate kCFNumberIntType 65280 -> #2",
	                       "CFNumberCreate kCFNumberIntType 5 -> null fault", "CFRelease #2",
	                       "CFRelease #1"} +
	                 UNLOADED},
		{"fault number=1\nfault number=2", "matching_failed",
	         LOADED + lookups(nullptr) + CLIENT +
	                 lines{"CFNumberCreate kCFNumberIntType 65280 -> null fault",
	                       "CFNumberCreate kCFNumberIntType 5 -> null fault", "CFRelease #1"} +
	                 UNLOADED},
		{"fault dictionary", "matching_failed",
	         LOADED + lookups(nullptr) + CLIENT + NUMBERS +
	                 lines{DICTIONARY + "null fault", "CFRelease #2", "CFRelease #3",
	                       "CFRelease #1"} +
	                 UNLOADED},
		{"fault services", "sensors_unavailable",
	         LOADED + lookups(nullptr) + CLIENT + NUMBERS + MATCHING +
	                 lines{"IOHIDEventSystemClientCopyServices #1 -> null fault",
	                       "CFRelease #1"} +
	                 UNLOADED},
	};
	for (const open_failure &c : cases) {
		SCOPED_TRACE(c.fault);
		// The machine always has a readable GPU sensor, so a fault that did not take effect would
		// print "ok" and fail the row.
		probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=\"GPU die\" temp=50\n" +
		                                                   std::string(c.fault) + "\n");
		EXPECT_TRUE(clean_run(run));
		EXPECT_EQ(run.out, failed_line(c.token));
		// Whole lists are compared, so an extra, missing or reordered call fails as well as a
		// wrong one.
		EXPECT_EQ(platform_calls(run.trace), c.calls);
	}
}

/* One service of each kind the visit tells apart, with every call checked:
 * the element taken for the name is the one whose event is copied, a
 * property is released straight after its type test and conversion, and an
 * event is copied only for a classified name. */
TEST(HidEndToEnd, VisitReadsNamesAndEventsOfTheRightServicesAndReleasesThem)
{
	probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=number temp=60\n"
	                                           "hid product=none temp=61\n"
	                                           "hid product=\"GPU die\" temp=none\n"
	                                           "hid product=\"NAND temp\" temp=62\n"
	                                           "hid product=\"SOC sensor\" temp=42.5\n");
	EXPECT_TRUE(clean_run(run));
	// Only the last service gives a reading. "GPU die" is classified but has no event, so it adds
	// nothing to the first count.
	EXPECT_EQ(run.out, hid_line("null", "null", "42.50", 0, 1, "ok"));
	// The five services take #6 to #10 when the list is copied, so the first property is #11. The
	// NULL property takes no number, which makes the third service's property #12. In the last
	// read, 0xf0000 is the event type 15 shifted up by 16 bits.
	lines expected =
		LOADED + lookups(nullptr) + CLIENT + NUMBERS + MATCHING +
		lines{
			"IOHIDEventSystemClientCopyServices #1 -> #5 (5)",
			"CFArrayGetCount #5 -> 5",
			/* a number: type test, no conversion, released */
			"CFArrayGetValueAtIndex #5 0 -> #6",
			"IOHIDServiceClientCopyProperty #6 CFSTR(\"Product\") -> #11",
			"CFGetTypeID #11 -> 22",
			"CFStringGetTypeID -> 7",
			"CFRelease #11",
			/* no property: nothing more */
			"CFArrayGetValueAtIndex #5 1 -> #7",
			"IOHIDServiceClientCopyProperty #7 CFSTR(\"Product\") -> NULL",
			/* classified, but no event */
			"CFArrayGetValueAtIndex #5 2 -> #8",
			"IOHIDServiceClientCopyProperty #8 CFSTR(\"Product\") -> #12",
			"CFGetTypeID #12 -> 7",
			"CFStringGetTypeID -> 7",
			"CFStringGetCString #12 256 kCFStringEncodingUTF8 -> true \"GPU die\"",
			"CFRelease #12",
			"IOHIDServiceClientCopyEvent #8 15 0 0 -> NULL",
			/* unclassified: no event asked for */
			"CFArrayGetValueAtIndex #5 3 -> #9",
			"IOHIDServiceClientCopyProperty #9 CFSTR(\"Product\") -> #13",
			"CFGetTypeID #13 -> 7",
			"CFStringGetTypeID -> 7",
			"CFStringGetCString #13 256 kCFStringEncodingUTF8 -> true \"NAND temp\"",
			"CFRelease #13",
			/* classified with a reading */
			"CFArrayGetValueAtIndex #5 4 -> #10",
			"IOHIDServiceClientCopyProperty #10 CFSTR(\"Product\") -> #14",
			"CFGetTypeID #14 -> 7",
			"CFStringGetTypeID -> 7",
			"CFStringGetCString #14 256 kCFStringEncodingUTF8 -> true \"SOC sensor\"",
			"CFRelease #14",
			"IOHIDServiceClientCopyEvent #10 15 0 0 -> #15",
			"IOHIDEventGetFloatValue #15 0xf0000 -> 42.5",
			"CFRelease #15",
			/* close: services, client, library */
			"CFRelease #5",
			"CFRelease #1",
			"dlclose lib1 -> 0",
		};
	EXPECT_EQ(platform_calls(run.trace), expected);
}

TEST(HidEndToEnd, MatchingKeepsOtherPagesAndUsagesOutOfTheList)
{
	// The three services that must be left out are the hottest, so one slipping through would
	// change the line from 45.00 or fill in the third temperature. "GPU die D" writes the page in
	// decimal: 65280 is 0xff00 and must match too.
	probe_run run = run_probe(HIDTHERMAL_PATH,
	                          "hid product=\"GPU die A\" temp=40\n"
	                          "hid product=\"GPU die B\" temp=99 page=0xff00 usage=6\n"
	                          "hid product=\"GPU die C\" temp=98 page=0xff01 usage=5\n"
	                          "hid product=\"SOC die\" temp=97 page=0x1 usage=0x5\n"
	                          "hid product=\"GPU die D\" temp=45 page=65280 usage=5\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, hid_line("45.00", "null", "null", 2, 0, "ok"));
	// The list already holds two services when it is counted, so the matching filtered it and not
	// the visit.
	EXPECT_EQ(calls_to(run.trace, "CFArrayGetCount"), lines{"CFArrayGetCount #5 -> 2"});
	lines names;
	for (const std::string &line : calls_to(run.trace, "CFStringGetCString"))
		names.push_back(line.substr(line.find("-> ")));
	// The extra parentheses are needed: without them the preprocessor would split the macro's
	// argument at the comma between the braces.
	EXPECT_EQ(names, (lines{"-> true \"GPU die A\"", "-> true \"GPU die D\""}));
}

TEST(HidEndToEnd, EmptyListReportsNothingReadable)
{
	// The only service sits on page 1, so the matching leaves an empty array. That is still an
	// object to release, which clean_run confirms.
	probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=\"GPU die\" temp=50 page=1\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, failed_line("no_readable_gpu_or_soc_sensor"));
	EXPECT_EQ(calls_to(run.trace, "CFArrayGetCount"), lines{"CFArrayGetCount #5 -> 0"});
	EXPECT_TRUE(calls_to(run.trace, "CFArrayGetValueAtIndex").empty());
	EXPECT_EQ(calls_to(run.trace, "dlclose"), lines{"dlclose lib1 -> 0"});
}

/* A Mac may answer an empty list with NULL instead of an empty array: the
 * run then says the sensors are unavailable, having made no other call on
 * the client. */
TEST(HidEndToEnd, NoListAtAllIsSensorsUnavailable)
{
	probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=\"GPU die\" temp=50 page=1\n"
	                                           "services empty=null\n");
	EXPECT_TRUE(clean_run(run));
	// The token differs from that of an empty array, which gives no_readable_gpu_or_soc_sensor.
	EXPECT_EQ(run.out, failed_line("sensors_unavailable"));
	// The result is a plain NULL without "fault": the machine's own answer and not an injected
	// failure.
	EXPECT_EQ(calls_to(run.trace, "IOHIDEventSystemClientCopyServices"),
	          lines{"IOHIDEventSystemClientCopyServices #1 -> NULL"});
	EXPECT_TRUE(calls_to(run.trace, "CFArrayGetCount").empty());
	EXPECT_EQ(calls_to(run.trace, "dlclose"), lines{"dlclose lib1 -> 0"});
}

/* A name whose UTF-8 form (here with two-byte characters) needs 256 bytes
 * or more does not convert, and a failed conversion leaves the zero-filled
 * buffer empty: the name is never classified, whatever its first 255 bytes
 * hold, and its temperature is not read. A name of exactly 255 bytes
 * converts. */
TEST(HidEndToEnd, NameTooLongForTheBufferIsTheEmptyName)
{
	std::string accents;
	for (int i = 0; i < 130; i++)
		accents += "\\xc3\\xa9"; /* é, 260 bytes */
	// "GPU die " is 8 bytes, so 247 more make 255, and the terminating zero fills the 256-byte
	// buffer exactly.
	std::string fits_exactly = "GPU die " + std::string(247, 'x');
	std::string one_too_many = "GPU die " + std::string(248, 'x');
	// The 256-byte name carries 54, more than the 53 of the name that fits, so classifying it by
	// its first bytes would change both the maximum and the count.
	probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=\"GPU die " + accents +
	                                                   "\" temp=51\n"
	                                                   "hid product=\"" +
	                                                   one_too_many +
	                                                   "\" temp=54\n"
	                                                   "hid product=\"" +
	                                                   accents +
	                                                   " SOC\" temp=52\n"
	                                                   "hid product=\"" +
	                                                   fits_exactly + "\" temp=53\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, hid_line("53.00", "null", "null", 1, 0, "ok"));

	lines conversions = calls_to(run.trace, "CFStringGetCString");
	// An assertion that stops the test, because the code below indexes four entries.
	ASSERT_EQ(conversions.size(), 4u);
	for (size_t i = 0; i < 3; i++)
		EXPECT_EQ(conversions[i].substr(conversions[i].find(" 256 ")),
		          " 256 kCFStringEncodingUTF8 -> false \"\"");
	EXPECT_NE(conversions[3].find(" -> true \"GPU die xxx"), std::string::npos)
		<< conversions[3];
	/* An event for the fourth service only. */
	EXPECT_EQ(calls_to(run.trace, "IOHIDServiceClientCopyEvent"),
	          lines{"IOHIDServiceClientCopyEvent #9 15 0 0 -> #14"});
	// The event is #14 because the list is #5, the four services are #6 to #9 and their properties
	// #10 to #13.
	EXPECT_EQ(calls_to(run.trace, "IOHIDEventGetFloatValue"),
	          lines{"IOHIDEventGetFloatValue #14 0xf0000 -> 53"});
}

// Callers end the prefix with a space so that an index matches whole: "#5 51 " would not count the
// call for 511.
static int count_prefix(const lines &calls, const std::string &prefix)
{
	int n = 0;
	for (const std::string &line : calls)
		n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
	return n;
}

TEST(HidEndToEnd, OnlyTheFirst512ServicesAreVisited)
{
	// All 600 services would classify as SoC and give 40, so the count in the printed line shows
	// directly how many were visited.
	probe_run run =
		run_probe(HIDTHERMAL_PATH, "hid product=\"PMU tdie1\" temp=40 repeat=600\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, hid_line("null", "null", "40.00", 0, 512, "ok"));
	lines calls = platform_calls(run.trace);
	// The list reports its full 600, so the limit of 512 is the program's own.
	EXPECT_EQ(calls_to(run.trace, "CFArrayGetCount"), lines{"CFArrayGetCount #5 -> 600"});
	EXPECT_EQ(count_prefix(calls, "CFArrayGetValueAtIndex #5 "), 512);
	// Index 511 is the 512th service and the last one visited; 512 would be the first beyond the
	// limit.
	EXPECT_EQ(count_prefix(calls, "CFArrayGetValueAtIndex #5 511 "), 1);
	EXPECT_EQ(count_prefix(calls, "CFArrayGetValueAtIndex #5 512 "), 0);
	EXPECT_EQ(count_prefix(calls, "IOHIDServiceClientCopyEvent "), 512);
}

TEST(HidEndToEnd, ServicesPastThe512thAreNotVisitedEvenWhenNoneBeforeGaveAReading)
{
	// The limit counts services looked at, not readings found: 512 unclassified names use it up,
	// and the 88 GPU sensors after them are never reached.
	probe_run run = run_probe(HIDTHERMAL_PATH, "hid product=\"NAND\" temp=40 repeat=512\n"
	                                           "hid product=\"GPU die\" temp=50 repeat=88\n");
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(run.out, failed_line("no_readable_gpu_or_soc_sensor"));
	lines calls = platform_calls(run.trace);
	EXPECT_EQ(count_prefix(calls, "CFArrayGetValueAtIndex #5 "), 512);
	// "NAND" belongs to no class, so no event is copied for any of the visited services.
	EXPECT_EQ(count_prefix(calls, "IOHIDServiceClientCopyEvent "), 0);
}

// Only the form of the line and its status are checked, so the built-in machine's temperatures can
// change without touching this test.
TEST(HidEndToEnd, DefaultMachineReadsOk)
{
	probe_run run = run_probe(HIDTHERMAL_PATH, nullptr);
	EXPECT_TRUE(clean_run(run));
	hid_report report;
	const char *fault = parse_hid_output(run.out.data(), run.out.size(), &report);
	// The parser returns null for a valid line and a description otherwise. The test must stop on
	// a fault before the report is used, and the message is built only then, when fault is not
	// null.
	ASSERT_EQ(fault, nullptr) << fault << ": " << run.out;
	EXPECT_STREQ(report.status, "ok");
}
