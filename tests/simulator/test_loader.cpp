/* The simulated loader behind the stand-in <dlfcn.h>: the macOS IOKit path
 * gives the HID functions, other paths reach the system's loader with the
 * platform's modes meaning what they mean, the trace shows each mode as
 * given, and dlopen/dlsym obey the fault lines. */
#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>

#include "sim_machine.h"

namespace {

// Drives the simulated loader through dlopen, dlsym and dlclose and checks returned pointers,
// trace lines, live count and fault count. The IOKit path leads to the simulator's own HID
// functions, which work on the profile loaded last, while other paths go on to the system's
// loader. An open library counts as a live object just as CoreFoundation objects do, so a test
// that expects zero must close what it opened. Loading a profile starts the next check from fresh
// counts, library numbers and fault rules.
const char IOKIT[] = "/System/Library/Frameworks/IOKit.framework/IOKit";
const char *const HID_FUNCTIONS[] = {
	"IOHIDEventSystemClientCreate",       "IOHIDEventSystemClientSetMatching",
	"IOHIDEventSystemClientCopyServices", "IOHIDServiceClientCopyProperty",
	"IOHIDServiceClientCopyEvent",        "IOHIDEventGetFloatValue",
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Loader : public SimMachine {};

TEST_F(Loader, IokitPathGivesTheSixHidFunctions)
{
	load("hid product=\"GPU Hotspot\" temp=61.5\n");
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	ASSERT_NE(nullptr, library);
	EXPECT_EQ(1, sim_live_count()) << "an open library is live";
	for (const char *name : HID_FUNCTIONS)
		EXPECT_NE(nullptr, dlsym(library, name)) << name;
	// Differs from a real name only in its ending, so the lookup must compare whole names.
	EXPECT_EQ(nullptr, dlsym(library, "IOHIDEventSystemClientCopyEvents"));
	typedef CFTypeRef (*create_fn)(CFAllocatorRef);
	typedef CFArrayRef (*copy_services_fn)(CFTypeRef);
	// Calling through the looked-up pointers shows that they are the working functions, tied to
	// the profile loaded above, and not merely non-null.
	create_fn create =
		reinterpret_cast<create_fn>(dlsym(library, "IOHIDEventSystemClientCreate"));
	copy_services_fn copy_services = reinterpret_cast<copy_services_fn>(
		dlsym(library, "IOHIDEventSystemClientCopyServices"));
	CFTypeRef client = create(kCFAllocatorDefault);
	CFArrayRef services = copy_services(client);
	EXPECT_EQ(1, CFArrayGetCount(services)) << "the library serves the loaded profile";
	CFRelease(services);
	CFRelease(client);
	EXPECT_EQ(0, dlclose(library));
	EXPECT_EQ(0, sim_live_count());
	// Read after dlclose so that the last line is the close.
	std::vector<std::string> lines = trace_lines();
	EXPECT_EQ("dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" "
	          "RTLD_LAZY|RTLD_LOCAL -> lib1",
	          lines.front());
	EXPECT_EQ("dlsym lib1 \"IOHIDEventSystemClientCreate\" -> ok", lines[1]);
	EXPECT_EQ("dlsym lib1 \"IOHIDEventSystemClientCopyEvents\" -> null", lines[7]);
	EXPECT_EQ("dlclose lib1 -> 0", lines.back());
	EXPECT_EQ(0, sim_fault_count());
}

/* The library behind the IOKit path shows the platform's names and the
 * in-process API, and nothing of the simulator's insides. */
TEST_F(Loader, OnlyThePlatformAndTheTestInterfaceAreExported)
{
	load("");
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	ASSERT_NE(nullptr, library);
	// Functions and data objects such as kCFAllocatorDefault are both listed, since dlsym finds
	// either kind.
	const char *const exported[] = {
		"CFRelease",
		"CFNumberCreate",
		"kCFAllocatorDefault",
		"kCFTypeDictionaryKeyCallBacks",
		"sim_cf_constant_string",
		"IOServiceOpen",
		"IOConnectCallStructMethod",
		"kIOMainPortDefault",
		"mach_task_self_",
		"IOHIDEventGetFloatValue",
		"sysctlbyname",
		"sim_dlopen",
		"sim_dlsym",
		"sim_dlclose",
		"sim_load_profile",
		"sim_trace_text",
		"sim_live_count",
		"sim_fault_count",
	};
	for (const char *name : exported)
		EXPECT_NE(nullptr, dlsym(library, name)) << name;
	// A name here that becomes visible fails the test, so a new internal function has to be kept
	// out of the exported symbols.
	const char *const hidden[] = {
		"sim_call_begin",     "sim_call_fails",     "sim_trace_add",
		"sim_object_new",     "sim_object_get",     "sim_machine",
		"sim_profile_parse",  "sim_host_dlopen",    "sim_io_new",
		"sim_fallible_calls", "sim_ensure_started", "sim_default_profile_bytes",
	};
	for (const char *name : hidden)
		EXPECT_EQ(nullptr, dlsym(library, name)) << name;
	dlclose(library);
}

/* The trace tells a mode from its neighbours: RTLD_LOCAL written out and
 * left out are different lines. */
TEST_F(Loader, TraceShowsTheModeExactlyAsGiven)
{
	// Flags print in a fixed order, whatever order the call used, and unknown bits are joined into
	// one hex number: 0x100 | 0x20 gives 0x120. No bits at all print as 0.
	struct {
		int mode;
		const char *shown;
	} cases[] = {
		{RTLD_LAZY | RTLD_LOCAL, "RTLD_LAZY|RTLD_LOCAL"},
		{RTLD_LAZY, "RTLD_LAZY"},
		{RTLD_NOW, "RTLD_NOW"},
		{RTLD_LOCAL, "RTLD_LOCAL"},
		{RTLD_NOW | RTLD_GLOBAL, "RTLD_NOW|RTLD_GLOBAL"},
		{RTLD_LAZY | RTLD_LOCAL | RTLD_GLOBAL, "RTLD_LAZY|RTLD_LOCAL|RTLD_GLOBAL"},
		{RTLD_NOLOAD | RTLD_NODELETE | RTLD_NOW | RTLD_LOCAL,
	         "RTLD_NOW|RTLD_LOCAL|RTLD_NODELETE|RTLD_NOLOAD"},
		{RTLD_LAZY | 0x100 | 0x20, "RTLD_LAZY|0x120"},
		{0x40000000, "0x40000000"},
		{0, "0"},
	};
	for (const auto &c : cases) {
		load("");
		// The path does not exist, so each mode gives null and there is nothing to close.
		EXPECT_EQ(nullptr, dlopen("/no/such/library.so", c.mode));
		EXPECT_EQ(std::string("dlopen \"/no/such/library.so\" ") + c.shown + " -> null",
		          last_trace_line());
		EXPECT_EQ(0, sim_fault_count());
	}
}

/* Each mode reaches the system's loader as the same request in its terms. */
TEST_F(Loader, ModesKeepTheirMeaningOnTheSystemLoader)
{
	load("");
	typedef int (*answer_fn)(void);
	// RTLD_NOLOAD returns a handle only for a library already in the process. The steps below need
	// the base to start unloaded, hence the assertion.
	ASSERT_EQ(nullptr, dlopen(FIXTURE_BASE, RTLD_LAZY | RTLD_NOLOAD)) << "not loaded yet";

	/* Local: the base's symbols are out of reach of a library loaded later. */
	void *base = dlopen(FIXTURE_BASE, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, base);
	// RTLD_NOW resolves references during dlopen, so a symbol the user library cannot reach makes
	// the open itself fail.
	EXPECT_EQ(nullptr, dlopen(FIXTURE_USER, RTLD_NOW | RTLD_LOCAL));
	// The base has to leave the process here, or the global case would start with it already
	// loaded.
	EXPECT_EQ(0, dlclose(base));
	EXPECT_EQ(nullptr, dlopen(FIXTURE_BASE, RTLD_LAZY | RTLD_NOLOAD)) << "closed is unloaded";

	/* Global: they resolve the later library's reference. */
	base = dlopen(FIXTURE_BASE, RTLD_NOW | RTLD_GLOBAL);
	ASSERT_NE(nullptr, base);
	void *user = dlopen(FIXTURE_USER, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, user);
	answer_fn answer = reinterpret_cast<answer_fn>(dlsym(user, "loader_fixture_user_answer"));
	ASSERT_NE(nullptr, answer);
	// The call works only if the user library's reference was bound to the global base.
	EXPECT_EQ(43, answer());
	EXPECT_EQ(0, dlclose(user));
	EXPECT_EQ(0, dlclose(base));

	/* No-delete: closed, it stays loaded. */
	base = dlopen(FIXTURE_BASE, RTLD_NOW | RTLD_NODELETE);
	ASSERT_NE(nullptr, base);
	// This case comes last because the base now stays in the process after its close, and the
	// checks above need it unloaded.
	EXPECT_EQ(0, dlclose(base));
	void *still = dlopen(FIXTURE_BASE, RTLD_LAZY | RTLD_NOLOAD);
	EXPECT_NE(nullptr, still);
	// The successful RTLD_NOLOAD open gives a handle that counts as live until closed.
	if (still)
		dlclose(still);
	EXPECT_EQ(0, sim_live_count());
	EXPECT_EQ(0, sim_fault_count());
}

TEST_F(Loader, FaultDlopenAndFaultDlsymNullOnlyTheirCalls)
{
	load("fault dlopen\n");
	EXPECT_EQ(nullptr, dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL));
	// A plain fault dlopen has no count, so the second call fails as well, with another mode.
	EXPECT_EQ(nullptr, dlopen(IOKIT, RTLD_NOW));
	EXPECT_EQ(0, sim_live_count());

	// The new profile drops the dlopen fault, so the library opens again.
	load("fault dlsym=IOHIDServiceClientCopyProperty\n");
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	ASSERT_NE(nullptr, library);
	for (const char *name : HID_FUNCTIONS) {
		bool faulted = strcmp(name, "IOHIDServiceClientCopyProperty") == 0;
		EXPECT_EQ(faulted, dlsym(library, name) == nullptr) << name;
	}
	EXPECT_EQ(nullptr, dlsym(library, "IOHIDServiceClientCopyProperty")) << "every time";
	// The ending "null fault" separates an injected failure from a name that does not exist, which
	// ends in "null".
	EXPECT_EQ("dlsym lib1 \"IOHIDServiceClientCopyProperty\" -> null fault", last_trace_line());
	dlclose(library);
}

TEST_F(Loader, OtherPathsUseTheSystemLoader)
{
	load("");
	void *missing = dlopen("/no/such/library.so", RTLD_LAZY);
	EXPECT_EQ(nullptr, missing);
	EXPECT_EQ("dlopen \"/no/such/library.so\" RTLD_LAZY -> null", last_trace_line());
	void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_GLOBAL);
	ASSERT_NE(nullptr, libm);
	// The library is lib1 because the failed open before it took no number.
	EXPECT_EQ("dlopen \"libm.so.6\" RTLD_NOW|RTLD_GLOBAL -> lib1", last_trace_line());
	EXPECT_NE(nullptr, dlsym(libm, "cos"));
	EXPECT_EQ(0, dlclose(libm));
	EXPECT_EQ(0, sim_live_count());
}

TEST_F(Loader, ClosingTwiceOrUsingAClosedLibraryIsAFault)
{
	load("");
	void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
	ASSERT_NE(nullptr, library);
	dlclose(library);
	EXPECT_NE(0, dlclose(library));
	EXPECT_EQ("dlclose lib1 -> -1 FAULT lib1 was already closed", last_trace_line());
	EXPECT_EQ(nullptr, dlsym(library, "IOHIDEventGetFloatValue"));
	// One fault for the second close and one for the lookup in the closed library.
	EXPECT_EQ(2, sim_fault_count());
}

TEST_F(Loader, LibraryLeftOpenIsLiveUntilReset)
{
	load("");
	// The handle is dropped on purpose, so that only the next load can clear the count.
	ASSERT_NE(nullptr, dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL));
	EXPECT_EQ(1, sim_live_count());
	load("");
	EXPECT_EQ(0, sim_live_count());
}

} /* namespace */
