/* The simulated HID event-system client: listing, matching, names and
 * temperature events. */
#include <CoreFoundation/CoreFoundation.h>
#include <math.h>

#include "bit_patterns.h"
#include "hid_functions.h"
#include "sim_machine.h"

namespace {

// Checks the simulated HID client by loading a machine written as profile text, going from client
// to service array to service to event, and comparing results, trace lines, live objects and
// faults. Object numbers in the expected traces follow creation order after a load, so an added
// call that creates an object shifts the later numbers. The fixture's tests use the machine below
// or load their own. The number tests at the end load profiles without the fixture, read
// temperatures back out of the trace, and finish by loading the default profile.
const char MACHINE[] = "hid product=\"GPU MTR Temp Sensor1\" temp=45.5\n"
		       "hid product=\"Keyboard\" temp=none page=1 usage=6\n"
		       "hid product=number temp=30\n"
		       "hid product=none temp=nan\n"
		       "hid product=\"Other usage\" temp=20 usage=4\n"
		       "hid product=\"Other page\" temp=21 page=0xff01\n";

// Lines of MACHINE that give no page or usage get 0xff00 and 5, so that pair finds the first,
// third and fourth services. Keyboard differs in both values, the last two in one each.
class Hid : public SimMachine {
      protected:
	void SetUp() override
	{
		load(MACHINE);
	}

	// Returns a filter dictionary that the caller must release.
	CFDictionaryRef matching(int page, int usage)
	{
		CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
		CFNumberRef u = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &usage);
		const void *keys[] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
		const void *values[] = {p, u};
		CFDictionaryRef d = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
		                                       &kCFTypeDictionaryKeyCallBacks,
		                                       &kCFTypeDictionaryValueCallBacks);
		// The kCFType callbacks made the dictionary retain both numbers, so dropping these
		// references leaves them alive until the dictionary goes.
		CFRelease(p);
		CFRelease(u);
		return d;
	}

	/* Product names of the listed services; "<none>"/"<number>" for the others. */
	std::vector<std::string> names(CFArrayRef services)
	{
		std::vector<std::string> out;
		for (CFIndex i = 0; i < CFArrayGetCount(services); ++i) {
			// A Copy call hands over a reference, while the service from the array is borrowed;
			// hence the property is released below and the service is not.
			CFTypeRef p = IOHIDServiceClientCopyProperty(
				CFArrayGetValueAtIndex(services, i), CFSTR("Product"));
			char buffer[256] = {0};
			// A service without a name has nothing to release, and CFRelease must not be given
			// NULL.
			if (!p) {
				out.push_back("<none>");
				continue;
			}
			if (CFGetTypeID(p) == CFStringGetTypeID())
				CFStringGetCString(static_cast<CFStringRef>(p), buffer, 256,
				                   kCFStringEncodingUTF8);
			else
				strcpy(buffer, "<number>");
			out.push_back(buffer);
			CFRelease(p);
		}
		return out;
	}
};

TEST_F(Hid, ListsEveryServiceUntilMatchingIsSet)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef all = IOHIDEventSystemClientCopyServices(client);
	EXPECT_EQ((std::vector<std::string>{"GPU MTR Temp Sensor1", "Keyboard", "<number>",
	                                    "<none>", "Other usage", "Other page"}),
	          names(all));
	CFDictionaryRef d = matching(0xFF00, 5);
	IOHIDEventSystemClientSetMatching(client, d);
	// #16 follows from the calls so far: client #1, array #2, services #3 to #8, five property
	// copies in names() (the nameless service gives none), two numbers, then the dictionary.
	EXPECT_EQ("IOHIDEventSystemClientSetMatching #1 #16 -> page=0xff00 usage=0x5",
	          last_trace_line());
	CFRelease(d);
	CFArrayRef matched = IOHIDEventSystemClientCopyServices(client);
	EXPECT_EQ((std::vector<std::string>{"GPU MTR Temp Sensor1", "<number>", "<none>"}),
	          names(matched));
	/* The first array is a snapshot: it still holds all six. */
	EXPECT_EQ(6, CFArrayGetCount(all));
	CFRelease(all);
	CFRelease(matched);
	CFRelease(client);
	// Reaches zero only if names() released the properties it copied and matching() its numbers.
	EXPECT_EQ(0, sim_live_count());
	EXPECT_EQ(0, sim_fault_count());
}

TEST_F(Hid, MatchingOnOtherValuesOrMissingKeys)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFDictionaryRef d = matching(1, 6);
	IOHIDEventSystemClientSetMatching(client, d);
	CFRelease(d);
	CFArrayRef keyboard = IOHIDEventSystemClientCopyServices(client);
	EXPECT_EQ((std::vector<std::string>{"Keyboard"}), names(keyboard));
	CFRelease(keyboard);
	/* Only the page given: any usage on that page. */
	int page = 0xFF00;
	CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
	const void *keys[] = {CFSTR("PrimaryUsagePage")};
	const void *values[] = {p};
	d = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
	                       &kCFTypeDictionaryValueCallBacks);
	CFRelease(p);
	// The new filter replaces the earlier one: usage 6 no longer counts, or the list would be
	// empty.
	IOHIDEventSystemClientSetMatching(client, d);
	CFRelease(d);
	CFArrayRef page_only = IOHIDEventSystemClientCopyServices(client);
	// The three default services plus "Other usage"; Keyboard is on page 1 and "Other page" on
	// 0xff01.
	EXPECT_EQ(4, CFArrayGetCount(page_only));
	CFRelease(page_only);
	CFRelease(client);
	EXPECT_EQ(0, sim_live_count());
}

TEST_F(Hid, ArrayKeepsServicesAliveAndReleasesThem)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	// One client, one array and the six services it holds.
	EXPECT_EQ(1 + 1 + 6, sim_live_count());
	CFRelease(client);
	CFTypeRef first = CFArrayGetValueAtIndex(services, 0);
	CFTypeRef event = IOHIDServiceClientCopyEvent(first, 15, nullptr, 0);
	EXPECT_NE(nullptr, event) << "services outlive the client while the array holds them";
	CFRelease(event);
	CFRelease(services);
	EXPECT_EQ(0, sim_live_count());
	// The handle is stale on purpose: the simulator answers a use after the last release with NULL
	// and a fault line, and #3 is the first service made.
	EXPECT_EQ(nullptr, IOHIDServiceClientCopyEvent(first, 15, nullptr, 0));
	EXPECT_NE(std::string::npos, last_trace_line().find("FAULT service #3 was already freed"));
}

TEST_F(Hid, ReleasingABorrowedServiceIsCaught)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	// This uses up the array's own reference, which looks like a valid release at the time. The
	// fault appears only when the array lets go of its services.
	CFRelease(CFArrayGetValueAtIndex(services, 0));
	EXPECT_EQ(0, sim_fault_count());
	CFRelease(services);
	EXPECT_EQ("CFRelease #2 FAULT #3 held by #2 was already freed", last_trace_line());
	CFRelease(client);
}

TEST_F(Hid, EventsAndFloatValues)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	CFTypeRef gpu = CFArrayGetValueAtIndex(services, 0);
	EXPECT_EQ(nullptr, IOHIDServiceClientCopyEvent(gpu, 14, nullptr, 0)) << "only type 15";
	CFTypeRef event = IOHIDServiceClientCopyEvent(gpu, 15, nullptr, 0);
	ASSERT_NE(nullptr, event);
	// The event is #9, right after service #8, so the refused type 14 call took no number.
	EXPECT_EQ("IOHIDServiceClientCopyEvent #3 15 0 0 -> #9", last_trace_line());
	EXPECT_EQ(45.5, IOHIDEventGetFloatValue(event, 0xF0000));
	EXPECT_EQ("IOHIDEventGetFloatValue #9 0xf0000 -> 45.5", last_trace_line());
	// Another field of the same event reads as 0.0 and is not a fault, as the zero fault count at
	// the end confirms.
	EXPECT_EQ(0.0, IOHIDEventGetFloatValue(event, 0xF0001));
	CFRelease(event);
	EXPECT_EQ(nullptr,
	          IOHIDServiceClientCopyEvent(CFArrayGetValueAtIndex(services, 1), 15, nullptr, 0))
		<< "temp=none gives no event";
	CFTypeRef nan_event =
		IOHIDServiceClientCopyEvent(CFArrayGetValueAtIndex(services, 3), 15, nullptr, 0);
	// NaN compares unequal to itself, so EXPECT_EQ could not check it.
	EXPECT_TRUE(isnan(IOHIDEventGetFloatValue(nan_event, 0xF0000)));
	CFRelease(nan_event);
	EXPECT_EQ(nullptr, IOHIDServiceClientCopyProperty(gpu, CFSTR("Manufacturer")));
	CFRelease(services);
	CFRelease(client);
	EXPECT_EQ(0, sim_live_count());
	EXPECT_EQ(0, sim_fault_count());
}

/* With no service to list, a Mac may give an empty array or NULL; the
 * profile's "services empty=" line says which. NULL is an answer, not a fault. */
TEST_F(Hid, NothingToListGivesAnEmptyArrayOrNullAsTheProfileSays)
{
	// In these traces the client is #1, the two numbers and the dictionary are #2 to #4, and the
	// array is #5, with its length in brackets. The last case has a service that matches, so its
	// empty=null line has no effect.
	const struct {
		const char *profile;
		const char *listed; /* the call's trace line */
	} cases[] = {
		{"hid product=\"a\" temp=1 page=1\n",
	         "IOHIDEventSystemClientCopyServices #1 -> #5 (0)"},
		{"services empty=array\n", "IOHIDEventSystemClientCopyServices #1 -> #5 (0)"},
		{"hid product=\"a\" temp=1 page=1\nservices empty=null\n",
	         "IOHIDEventSystemClientCopyServices #1 -> NULL"},
		{"services empty=null\n", "IOHIDEventSystemClientCopyServices #1 -> NULL"},
		{"services empty=null\nhid product=\"a\" temp=1\n",
	         "IOHIDEventSystemClientCopyServices #1 -> #5 (1)"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.profile);
		load(c.profile);
		CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
		CFDictionaryRef d = matching(0xFF00, 5);
		IOHIDEventSystemClientSetMatching(client, d);
		CFRelease(d);
		CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
		EXPECT_EQ(c.listed, last_trace_line());
		// NULL is an expected result here, and CFRelease must not receive it.
		if (services)
			CFRelease(services);
		CFRelease(client);
		EXPECT_EQ(0, sim_live_count());
		EXPECT_EQ(0, sim_fault_count());
	}
}

/* IOKit registers its HID classes with CoreFoundation at run time, so their
 * ids come after CoreFoundation's fixed ones, which are all below 100. */
TEST_F(Hid, HidTypeIdsLieAboveCoreFoundationsFixedOnes)
{
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	CFTypeRef service = CFArrayGetValueAtIndex(services, 0);
	CFTypeRef event = IOHIDServiceClientCopyEvent(service, 15, nullptr, 0);
	// The ids are read while the objects are live, and all three must differ so that code can tell
	// the classes apart.
	CFTypeID ids[] = {CFGetTypeID(client), CFGetTypeID(service), CFGetTypeID(event)};
	EXPECT_NE(ids[0], ids[1]);
	EXPECT_NE(ids[1], ids[2]);
	EXPECT_NE(ids[0], ids[2]);
	for (CFTypeID id : ids)
		EXPECT_GE(id, 100u);
	CFRelease(event);
	CFRelease(services);
	CFRelease(client);
	EXPECT_EQ(0, sim_fault_count());
}

} /* namespace */

namespace {

/* The numbers IOHIDEventGetFloatValue's trace lines show for each service
 * of the machine, in order. */
std::vector<std::string> traced_temperatures(const std::string &profile)
{
	// Loads the profile itself, since the TEST cases that call it have no fixture. Each service
	// needs a temperature: temp=none gives no event, and the loop releases the event without a
	// check.
	char error[512];
	EXPECT_EQ(0, sim_load_profile("test", profile.data(), profile.size(), error, sizeof error))
		<< error;
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	for (CFIndex i = 0; i < CFArrayGetCount(services); ++i) {
		CFTypeRef event = IOHIDServiceClientCopyEvent(CFArrayGetValueAtIndex(services, i),
		                                              15, nullptr, 0);
		// The result is dropped because the printed number in the trace is what is wanted.
		IOHIDEventGetFloatValue(event, 0xF0000);
		CFRelease(event);
	}
	CFRelease(services);
	CFRelease(client);
	std::vector<std::string> shown;
	// The prefix is 24 characters with its space. The text after the last space is the number, so
	// "IOHIDEventGetFloatValue #9 0xf0000 -> 45.5" gives "45.5".
	for (const std::string &line : trace_lines())
		if (line.compare(0, 24, "IOHIDEventGetFloatValue ") == 0)
			shown.push_back(line.substr(line.rfind(' ') + 1));
	EXPECT_EQ(0, sim_live_count());
	return shown;
}

std::string machine_with(const std::vector<std::string> &temperatures)
{
	std::string profile;
	for (const std::string &t : temperatures)
		profile += "hid product=\"t\" temp=" + t + "\n";
	return profile;
}

// Comparing bits tells 0.0 from -0.0, which == does not.
uint64_t bits_of(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof bits);
	return bits;
}

/* Digits that carry the value: no sign, exponent, point, or leading and
 * trailing zeros. */
size_t significant_digits(const std::string &text)
{
	// "9.1552734375e-05" loses its exponent and leaves 91552734375, 11 digits; "1200" counts as 2.
	// Text with no digit but zero, or none at all as in "nan", counts as 1.
	std::string digits;
	for (char c : text.substr(0, text.find('e')))
		if (c >= '0' && c <= '9')
			digits += c;
	size_t first = digits.find_first_not_of('0');
	if (first == std::string::npos)
		return 1;
	return digits.find_last_not_of('0') - first + 1;
}

TEST(TraceNumbers, ShortestFormThatReadsBack)
{
	struct {
		const char *temp;
		const char *shown;
	} cases[] = {
		{"70", "70"},
		{"70.000", "70"},
		{"-40", "-40"},
		{"1200", "1200"},
		{"48.25", "48.25"},
		{"0.100006103515625", "0.100006103515625"},
		{"0.0001220703125", "0.0001220703125"},         /* 8/65536: in full */
		{"0.0001068115234375", "0.0001068115234375"},   /* 7/65536: in full */
		{"0.000091552734375", "9.1552734375e-05"},      /* 6/65536: an exponent */
		{"0.0000152587890625", "1.52587890625e-05"},    /* the least above 0 */
		{"115.0099945068359375", "115.00999450683594"}, /* the fewest digits */
		{"114.9999847412109375", "114.99998474121094"},
		{"32767.9999847412109375", "32767.99998474121"}, /* the greatest */
		{"-32767.9999847412109375", "-32767.99998474121"},
		{"0", "0"},
		{"nan", "nan"},
	};
	std::vector<std::string> temps;
	for (const auto &c : cases)
		temps.push_back(c.temp);
	std::vector<std::string> shown = traced_temperatures(machine_with(temps));
	// The loop below pairs both lists by index, so a missing trace line must stop the test here.
	ASSERT_EQ(temps.size(), shown.size());
	for (size_t i = 0; i < shown.size(); ++i)
		EXPECT_EQ(cases[i].shown, shown[i]) << cases[i].temp;
	sim_load_default_profile();
}

/* Over every value a Mac can report (a 16.16 level over 65536), of every
 * magnitude: the trace's number reads back to the same bits, with no more
 * digits than the fewest that do, an exponent only below 1e-4, and a
 * profile written with it gives the same machine again. */
TEST(TraceNumbers, EveryReportableValueRoundTrips)
{
	uint64_t state = 0x9e3779b97f4a7c15u;
	std::vector<double> values;
	std::vector<std::string> temps;
	while (values.size() < 3000) {
		/* Any level; levels of every size down to the least; whole numbers. */
		auto level = static_cast<int32_t>(static_cast<uint32_t>(next_pattern(&state)));
		// A shift of 0 to 31 spreads the levels over all magnitudes; the sign is kept, so 31
		// leaves 0 or -1.
		if (values.size() % 3 == 1)
			level >>= state % 32;
		// Clearing the low 16 bits drops the fraction: 0x0030c000 (48.75) becomes 0x00300000 (48).
		if (values.size() % 3 == 2)
			level = static_cast<int32_t>(static_cast<uint32_t>(level) & 0xffff0000u);
		// Tested after the mask, which can itself produce this level, as from 0x80001234. The
		// skipped round adds no value, so the same kind of level is tried again.
		if (level == INT32_MIN) /* the level that reads as NaN */
			continue;
		double value = level / 65536.0;
		char text[40];
		// 17 significant digits are enough for any double to read back unchanged.
		snprintf(text, sizeof text, "%.17g", value);
		values.push_back(value);
		temps.push_back(text);
	}
	std::vector<std::string> shown = traced_temperatures(machine_with(temps));
	ASSERT_EQ(values.size(), shown.size());
	for (size_t i = 0; i < values.size(); ++i) {
		SCOPED_TRACE(temps[i] + " shown as " + shown[i]);
		EXPECT_EQ(bits_of(values[i]), bits_of(strtod(shown[i].c_str(), nullptr)));
		size_t fewest = 1;
		char text[40];
		// Finds the least precision that reads back: 48.25 fails as "5e+01", "48" and "48.2" and
		// passes at 4. If 1 to 16 all fail, the result stays 17.
		for (; fewest < 17; ++fewest) {
			snprintf(text, sizeof text, "%.*g", static_cast<int>(fewest), values[i]);
			if (bits_of(strtod(text, nullptr)) == bits_of(values[i]))
				break;
		}
		EXPECT_EQ(fewest, significant_digits(shown[i]));
		double magnitude = fabs(values[i]);
		bool exponent = magnitude != 0 && magnitude < 1e-4;
		EXPECT_EQ(exponent, shown[i].find('e') != std::string::npos);
	}
	// The printed numbers serve as a new profile and must print the same again.
	EXPECT_EQ(shown, traced_temperatures(machine_with(shown)));
	sim_load_default_profile();
}

} /* namespace */
