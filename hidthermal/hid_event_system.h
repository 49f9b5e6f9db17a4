#ifndef HIDTHERMAL_HID_EVENT_SYSTEM_H
#define HIDTHERMAL_HID_EVENT_SYSTEM_H

/* Private to the binding's two files, hid_event_system.cpp and
 * hid_product_whole.cpp: the event-system functions are not in any public
 * header; these are their types as the binding calls them. */
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

typedef CFTypeRef (*client_create_fn)(CFAllocatorRef allocator);
typedef void (*client_set_matching_fn)(CFTypeRef client, CFDictionaryRef matching);
typedef CFArrayRef (*client_copy_services_fn)(CFTypeRef client);
typedef CFTypeRef (*service_copy_property_fn)(CFTypeRef service, CFStringRef key);
typedef CFTypeRef (*service_copy_event_fn)(CFTypeRef service, uint32_t type, CFTypeRef matching,
                                           uint32_t options);
typedef double (*event_get_float_value_fn)(CFTypeRef event, int32_t field);

struct hid_source;

/* The current service's "Product" property, +1, or null. */
CFTypeRef hid_copy_current_product(hid_source *source);

#endif
