// The simulated IOKit library that the loader shim hands out for the macOS
// IOKit path: the six HID event-system functions, by their platform names.
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

extern "C" {
// Each function with a platform name passes its arguments on unchanged to its sim_hid_ counterpart
// and returns that result, so no state, checks or reference counting are kept here. The C linkage
// leaves the names unmangled, which lets dlsym find them by their plain spelling. It also means
// the linker does not compare parameter types, so these hand-written declarations must be kept in
// step with the definitions of the sim_hid_ functions.
CFTypeRef sim_hid_client_create(CFAllocatorRef allocator);
void sim_hid_client_set_matching(CFTypeRef client, CFDictionaryRef matching);
CFArrayRef sim_hid_client_copy_services(CFTypeRef client);
CFTypeRef sim_hid_service_copy_property(CFTypeRef service, CFStringRef key);
CFTypeRef sim_hid_service_copy_event(CFTypeRef service, uint32_t type, CFTypeRef matching,
                                     uint32_t options);
double sim_hid_event_get_float_value(CFTypeRef event, int32_t field);

CFTypeRef IOHIDEventSystemClientCreate(CFAllocatorRef allocator) {
    return sim_hid_client_create(allocator);
}

void IOHIDEventSystemClientSetMatching(CFTypeRef client, CFDictionaryRef matching) {
    sim_hid_client_set_matching(client, matching);
}

CFArrayRef IOHIDEventSystemClientCopyServices(CFTypeRef client) {
    return sim_hid_client_copy_services(client);
}

CFTypeRef IOHIDServiceClientCopyProperty(CFTypeRef service, CFStringRef key) {
    return sim_hid_service_copy_property(service, key);
}

CFTypeRef IOHIDServiceClientCopyEvent(CFTypeRef service, uint32_t type, CFTypeRef matching,
                                      uint32_t options) {
    return sim_hid_service_copy_event(service, type, matching, options);
}

double IOHIDEventGetFloatValue(CFTypeRef event, int32_t field) {
    return sim_hid_event_get_float_value(event, field);
}
}
