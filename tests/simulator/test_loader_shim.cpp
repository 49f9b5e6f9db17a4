// The loader shim: the macOS IOKit path loads the simulated library, other
// paths reach the real loader, and dlopen/dlsym obey the fault lines.
#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>

#include "sim_fixture.h"

namespace {

// Runs the loader shim through the calls a program makes: open the IOKit path, look up the HID
// functions, use them, close. Results are checked against the trace, the live count and the fault
// count, which start afresh with each load. Paths other than IOKit are passed to the real loader,
// yet they get the same library numbers and trace lines.
const char IOKIT[] = "/System/Library/Frameworks/IOKit.framework/IOKit";
// The first test looks these up in order and relies on the first being the client's create
// function.
const char *const HID_FUNCTIONS[] = {
    "IOHIDEventSystemClientCreate",   "IOHIDEventSystemClientSetMatching",
    "IOHIDEventSystemClientCopyServices", "IOHIDServiceClientCopyProperty",
    "IOHIDServiceClientCopyEvent",    "IOHIDEventGetFloatValue",
};

// An empty fixture that only names the suite.
class LoaderShim : public SimTest {};

TEST_F(LoaderShim, IokitPathGivesTheSixHidFunctions) {
    load("hid product=\"GPU Hotspot\" temp=61.5\n");
    void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, library);
    // The library handle shares the live count with CoreFoundation objects.
    EXPECT_EQ(1, sim_live_count()) << "an open library is live";
    for (const char *name : HID_FUNCTIONS) EXPECT_NE(nullptr, dlsym(library, name)) << name;
    EXPECT_EQ(nullptr, dlsym(library, "IOHIDEventSystemClientCopyEvents"));
    typedef CFTypeRef (*create_fn)(CFAllocatorRef);
    typedef CFArrayRef (*copy_services_fn)(CFTypeRef);
    // The calls go through the pointers from dlsym, so the test shows that the opened library
    // itself sees the loaded profile.
    create_fn create = (create_fn)dlsym(library, "IOHIDEventSystemClientCreate");
    copy_services_fn copy_services =
        (copy_services_fn)dlsym(library, "IOHIDEventSystemClientCopyServices");
    CFTypeRef client = create(kCFAllocatorDefault);
    CFArrayRef services = copy_services(client);
    EXPECT_EQ(1, CFArrayGetCount(services)) << "the library serves the loaded profile";
    CFRelease(services);
    CFRelease(client);
    EXPECT_EQ(0, dlclose(library));
    EXPECT_EQ(0, sim_live_count());
    // Taken after the close, which must be the last line.
    std::vector<std::string> lines = trace_lines();
    EXPECT_EQ("dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" "
              "RTLD_LAZY|RTLD_LOCAL -> lib1",
              lines.front());
    EXPECT_EQ("dlsym lib1 \"IOHIDEventSystemClientCreate\" -> ok", lines[1]);
    // Index 7 comes after the dlopen at 0 and the six lookups at 1 to 6.
    EXPECT_EQ("dlsym lib1 \"IOHIDEventSystemClientCopyEvents\" -> null", lines[7]);
    EXPECT_EQ("dlclose lib1 -> 0", lines.back());
    EXPECT_EQ(0, sim_fault_count());
}

TEST_F(LoaderShim, FaultDlopenAndFaultDlsymNullOnlyTheirCalls) {
    load("fault dlopen\n");
    EXPECT_EQ(nullptr, dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL));
    // Repeated with another mode to show that the fault covers more than the first call.
    EXPECT_EQ(nullptr, dlopen(IOKIT, RTLD_NOW));
    EXPECT_EQ(0, sim_live_count());

    // Loading again removes the dlopen fault.
    load("fault dlsym=IOHIDServiceClientCopyProperty\n");
    void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, library);
    for (const char *name : HID_FUNCTIONS) {
        bool faulted = strcmp(name, "IOHIDServiceClientCopyProperty") == 0;
        // The one faulted name must be null and the other five must not.
        EXPECT_EQ(faulted, dlsym(library, name) == nullptr) << name;
    }
    EXPECT_EQ(nullptr, dlsym(library, "IOHIDServiceClientCopyProperty")) << "every time";
    EXPECT_EQ("dlsym lib1 \"IOHIDServiceClientCopyProperty\" -> null fault", last_trace_line());
    dlclose(library);
}

TEST_F(LoaderShim, OtherPathsUseTheRealLoader) {
    load("");
    void *missing = dlopen("/no/such/library.so", RTLD_LAZY);
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ("dlopen \"/no/such/library.so\" RTLD_LAZY|RTLD_LOCAL -> null", last_trace_line());
    void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, libm);
    // The failed open used no number, so this is still lib1.
    EXPECT_EQ("dlopen \"libm.so.6\" RTLD_NOW|RTLD_GLOBAL -> lib1", last_trace_line());
    EXPECT_NE(nullptr, dlsym(libm, "cos"));
    EXPECT_EQ(0, dlclose(libm));
    EXPECT_EQ(0, sim_live_count());
}

TEST_F(LoaderShim, ClosingTwiceOrUsingAClosedLibraryIsAFault) {
    load("");
    void *library = dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, library);
    dlclose(library);
    EXPECT_NE(0, dlclose(library));
    EXPECT_EQ("dlclose lib1 -> -1 FAULT lib1 was already closed", last_trace_line());
    EXPECT_EQ(nullptr, dlsym(library, "IOHIDEventGetFloatValue"));
    // The second close and the lookup after it count one fault each.
    EXPECT_EQ(2, sim_fault_count());
}

TEST_F(LoaderShim, LibraryLeftOpenIsLiveUntilReset) {
    load("");
    // Left open so that the load below has something to clear.
    ASSERT_NE(nullptr, dlopen(IOKIT, RTLD_LAZY | RTLD_LOCAL));
    EXPECT_EQ(1, sim_live_count());
    load("");
    EXPECT_EQ(0, sim_live_count());
}

}  // namespace
