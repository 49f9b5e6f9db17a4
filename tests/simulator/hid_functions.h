/* The six HID event-system functions of the simulated IOKit library, for
 * tests that link it directly instead of loading it by path. */
#ifndef THERMAL_TESTS_HID_FUNCTIONS_H
#define THERMAL_TESTS_HID_FUNCTIONS_H

#include <CoreFoundation/CoreFoundation.h>
#include <stdint.h>

extern "C" {
CFTypeRef IOHIDEventSystemClientCreate(CFAllocatorRef allocator);
void IOHIDEventSystemClientSetMatching(CFTypeRef client, CFDictionaryRef matching);
CFArrayRef IOHIDEventSystemClientCopyServices(CFTypeRef client);
CFTypeRef IOHIDServiceClientCopyProperty(CFTypeRef service, CFStringRef key);
CFTypeRef IOHIDServiceClientCopyEvent(CFTypeRef service, uint32_t type, CFTypeRef matching,
                                      uint32_t options);
double IOHIDEventGetFloatValue(CFTypeRef event, int32_t field);
}

#endif
