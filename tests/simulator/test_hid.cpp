// The simulated HID event-system client: listing, matching, names and
// temperature events.
#include <CoreFoundation/CoreFoundation.h>
#include <math.h>

#include "hid_functions.h"
#include "sim_fixture.h"

namespace {

const char MACHINE[] =
    "hid product=\"GPU MTR Temp Sensor1\" temp=45.5\n"
    "hid product=\"Keyboard\" temp=none page=1 usage=6\n"
    "hid product=number temp=30\n"
    "hid product=none temp=nan\n"
    "hid product=\"Other usage\" temp=20 usage=4\n"
    "hid product=\"Other page\" temp=21 page=0xff01\n";

class Hid : public SimTest {
protected:
    void SetUp() override { load(MACHINE); }

    CFDictionaryRef matching(int page, int usage) {
        CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
        CFNumberRef u = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &usage);
        const void *keys[] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
        const void *values[] = {p, u};
        CFDictionaryRef d = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
                                               &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks);
        CFRelease(p);
        CFRelease(u);
        return d;
    }

    // Product names of the listed services; "<none>"/"<number>" for the others.
    std::vector<std::string> names(CFArrayRef services) {
        std::vector<std::string> out;
        for (CFIndex i = 0; i < CFArrayGetCount(services); ++i) {
            CFTypeRef p = IOHIDServiceClientCopyProperty(CFArrayGetValueAtIndex(services, i),
                                                         CFSTR("Product"));
            char buffer[256] = {0};
            if (!p) {
                out.push_back("<none>");
                continue;
            }
            if (CFGetTypeID(p) == CFStringGetTypeID())
                CFStringGetCString((CFStringRef)p, buffer, 256, kCFStringEncodingUTF8);
            else
                strcpy(buffer, "<number>");
            out.push_back(buffer);
            CFRelease(p);
        }
        return out;
    }
};

TEST_F(Hid, ListsEveryServiceUntilMatchingIsSet) {
    CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
    CFArrayRef all = IOHIDEventSystemClientCopyServices(client);
    EXPECT_EQ((std::vector<std::string>{"GPU MTR Temp Sensor1", "Keyboard", "<number>", "<none>",
                                        "Other usage", "Other page"}),
              names(all));
    CFDictionaryRef d = matching(0xFF00, 5);
    IOHIDEventSystemClientSetMatching(client, d);
    EXPECT_EQ("IOHIDEventSystemClientSetMatching #1 #16 -> page=0xff00 usage=0x5",
              last_trace_line());
    CFRelease(d);
    CFArrayRef matched = IOHIDEventSystemClientCopyServices(client);
    EXPECT_EQ((std::vector<std::string>{"GPU MTR Temp Sensor1", "<number>", "<none>"}),
              names(matched));
    // The first array is a snapshot: it still holds all six.
    EXPECT_EQ(6, CFArrayGetCount(all));
    CFRelease(all);
    CFRelease(matched);
    CFRelease(client);
    EXPECT_EQ(0, sim_live_count());
    EXPECT_EQ(0, sim_fault_count());
}

TEST_F(Hid, MatchingOnOtherValuesOrMissingKeys) {
    CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
    CFDictionaryRef d = matching(1, 6);
    IOHIDEventSystemClientSetMatching(client, d);
    CFRelease(d);
    CFArrayRef keyboard = IOHIDEventSystemClientCopyServices(client);
    EXPECT_EQ((std::vector<std::string>{"Keyboard"}), names(keyboard));
    CFRelease(keyboard);
    // Only the page given: any usage on that page.
    int page = 0xFF00;
    CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
    const void *keys[] = {CFSTR("PrimaryUsagePage")};
    const void *values[] = {p};
    d = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    CFRelease(p);
    IOHIDEventSystemClientSetMatching(client, d);
    CFRelease(d);
    CFArrayRef page_only = IOHIDEventSystemClientCopyServices(client);
    EXPECT_EQ(4, CFArrayGetCount(page_only));
    CFRelease(page_only);
    CFRelease(client);
    EXPECT_EQ(0, sim_live_count());
}

TEST_F(Hid, ArrayKeepsServicesAliveAndReleasesThem) {
    CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
    CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
    EXPECT_EQ(1 + 1 + 6, sim_live_count());
    CFRelease(client);
    CFTypeRef first = CFArrayGetValueAtIndex(services, 0);
    CFTypeRef event = IOHIDServiceClientCopyEvent(first, 15, nullptr, 0);
    EXPECT_NE(nullptr, event) << "services outlive the client while the array holds them";
    CFRelease(event);
    CFRelease(services);
    EXPECT_EQ(0, sim_live_count());
    EXPECT_EQ(nullptr, IOHIDServiceClientCopyEvent(first, 15, nullptr, 0));
    EXPECT_NE(std::string::npos, last_trace_line().find("FAULT service #3 was already freed"));
}

TEST_F(Hid, ReleasingABorrowedServiceIsCaught) {
    CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
    CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
    CFRelease(CFArrayGetValueAtIndex(services, 0));
    EXPECT_EQ(0, sim_fault_count());
    CFRelease(services);
    EXPECT_EQ("CFRelease #2 FAULT #3 held by #2 was already freed", last_trace_line());
    CFRelease(client);
}

TEST_F(Hid, EventsAndFloatValues) {
    CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
    CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
    CFTypeRef gpu = CFArrayGetValueAtIndex(services, 0);
    EXPECT_EQ(nullptr, IOHIDServiceClientCopyEvent(gpu, 14, nullptr, 0)) << "only type 15";
    CFTypeRef event = IOHIDServiceClientCopyEvent(gpu, 15, nullptr, 0);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ("IOHIDServiceClientCopyEvent #3 15 0 0 -> #9", last_trace_line());
    EXPECT_EQ(45.5, IOHIDEventGetFloatValue(event, 0xF0000));
    EXPECT_EQ("IOHIDEventGetFloatValue #9 0xf0000 -> 45.5", last_trace_line());
    EXPECT_EQ(0.0, IOHIDEventGetFloatValue(event, 0xF0001));
    CFRelease(event);
    EXPECT_EQ(nullptr, IOHIDServiceClientCopyEvent(CFArrayGetValueAtIndex(services, 1), 15, nullptr, 0))
        << "temp=none gives no event";
    CFTypeRef nan_event = IOHIDServiceClientCopyEvent(CFArrayGetValueAtIndex(services, 3), 15, nullptr, 0);
    EXPECT_TRUE(isnan(IOHIDEventGetFloatValue(nan_event, 0xF0000)));
    CFRelease(nan_event);
    EXPECT_EQ(nullptr, IOHIDServiceClientCopyProperty(gpu, CFSTR("Manufacturer")));
    CFRelease(services);
    CFRelease(client);
    EXPECT_EQ(0, sim_live_count());
    EXPECT_EQ(0, sim_fault_count());
}

}  // namespace
