/* The sensor source on the platform: IOKit's HID event-system client, loaded
 * at run time, listing the vendor temperature sensors. Every object taken
 * from the platform is released here, on every path. */
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "hid_source.h"

/* The event-system functions are not in any public header; these are their
 * types as this file calls them. */
typedef CFTypeRef (*client_create_fn)(CFAllocatorRef allocator);
typedef void (*client_set_matching_fn)(CFTypeRef client, CFDictionaryRef matching);
typedef CFArrayRef (*client_copy_services_fn)(CFTypeRef client);
typedef CFTypeRef (*service_copy_property_fn)(CFTypeRef service, CFStringRef key);
typedef CFTypeRef (*service_copy_event_fn)(CFTypeRef service, uint32_t type,
                                           CFTypeRef matching, uint32_t options);
typedef double (*event_get_float_value_fn)(CFTypeRef event, int32_t field);

static const char IOKIT_PATH[] = "/System/Library/Frameworks/IOKit.framework/IOKit";

/* Vendor temperature sensors: usage page 0xFF00, usage 5. */
static const int SENSOR_USAGE_PAGE = 0xFF00;
static const int SENSOR_USAGE = 5;

/* The temperature event, and its value field: the event type shifted left
 * by 16 bits. */
static const uint32_t TEMPERATURE_EVENT = 15;
static const int32_t TEMPERATURE_FIELD = 0xF0000;

static hid_function resolve(void *library, const char *name)
{
	return reinterpret_cast<hid_function>(dlsym(library, name));
}

/* Stages 4 and 5 of the open: restrict the client to the temperature
 * sensors and copy their list. Returns nullptr with source->services set,
 * or the stage's token; the client and library are the caller's either way. */
static const char *copy_sensor_services(hid_source *source)
{
	int page = SENSOR_USAGE_PAGE;
	int usage = SENSOR_USAGE;
	CFNumberRef page_number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
	CFNumberRef usage_number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &usage);
	if (page_number == nullptr || usage_number == nullptr) {
		if (page_number != nullptr)
			CFRelease(page_number);
		if (usage_number != nullptr)
			CFRelease(usage_number);
		return HID_STATUS_MATCHING_FAILED;
	}

	const void *keys[2] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
	const void *values[2] = {page_number, usage_number};
	CFDictionaryRef matching =
		CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
	                           &kCFTypeDictionaryValueCallBacks);
	CFRelease(page_number);
	CFRelease(usage_number);
	if (matching == nullptr)
		return HID_STATUS_MATCHING_FAILED;

	reinterpret_cast<client_set_matching_fn>(source->client_set_matching)(source->client,
	                                                                      matching);
	CFRelease(matching);
	CFArrayRef services =
		reinterpret_cast<client_copy_services_fn>(source->client_copy_services)(source->client);
	if (services == nullptr)
		return HID_STATUS_SENSORS_UNAVAILABLE;
	source->services = services;
	return nullptr;
}

const char *hid_open_source(hid_source *source)
{
	memset(source, 0, sizeof *source);

	void *library = dlopen(IOKIT_PATH, RTLD_LAZY | RTLD_LOCAL);
	if (library == nullptr)
		return HID_STATUS_IOKIT_UNAVAILABLE;

	/* All six are looked up before any is tested. */
	source->client_create = resolve(library, "IOHIDEventSystemClientCreate");
	source->client_set_matching = resolve(library, "IOHIDEventSystemClientSetMatching");
	source->client_copy_services = resolve(library, "IOHIDEventSystemClientCopyServices");
	source->service_copy_property = resolve(library, "IOHIDServiceClientCopyProperty");
	source->service_copy_event = resolve(library, "IOHIDServiceClientCopyEvent");
	source->event_get_float_value = resolve(library, "IOHIDEventGetFloatValue");
	if (source->client_create == nullptr || source->client_set_matching == nullptr ||
	    source->client_copy_services == nullptr || source->service_copy_property == nullptr ||
	    source->service_copy_event == nullptr || source->event_get_float_value == nullptr) {
		dlclose(library);
		return HID_STATUS_SYMBOLS_UNAVAILABLE;
	}

	CFTypeRef client =
		reinterpret_cast<client_create_fn>(source->client_create)(kCFAllocatorDefault);
	if (client == nullptr) {
		dlclose(library);
		return HID_STATUS_CLIENT_UNAVAILABLE;
	}
	source->client = client;

	const char *failed = copy_sensor_services(source);
	if (failed != nullptr) {
		CFRelease(client);
		dlclose(library);
		return failed;
	}
	source->library = library;
	return nullptr;
}

int hid_service_count(hid_source *source)
{
	CFIndex count = CFArrayGetCount(static_cast<CFArrayRef>(source->services));
	if (count < 1)
		return 0;
	if (count > HID_MAX_SERVICES)
		return HID_MAX_SERVICES;
	return static_cast<int>(count);
}

bool hid_service_name(hid_source *source, int index, char *name)
{
	/* The array keeps its element; hid_service_temperature uses it again. */
	source->service = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(source->services), index);
	CFTypeRef product = reinterpret_cast<service_copy_property_fn>(
		source->service_copy_property)(source->service, CFSTR("Product"));
	if (product == nullptr)
		return false;

	/* The conversion's result is not consulted: a name whose UTF-8 form is
	 * too long stays as the failed conversion left it in the zeroed buffer. */
	memset(name, 0, NAME_BUF_SIZE);
	CFTypeID type = CFGetTypeID(product);
	if (type == CFStringGetTypeID())
		CFStringGetCString(static_cast<CFStringRef>(product), name, NAME_BUF_SIZE,
		                   kCFStringEncodingUTF8);
	CFRelease(product);
	return true;
}

bool hid_service_temperature(hid_source *source, int, double *celsius)
{
	CFTypeRef event = reinterpret_cast<service_copy_event_fn>(source->service_copy_event)(
		source->service, TEMPERATURE_EVENT, nullptr, 0);
	if (event == nullptr)
		return false;
	*celsius = reinterpret_cast<event_get_float_value_fn>(source->event_get_float_value)(
		event, TEMPERATURE_FIELD);
	CFRelease(event);
	return true;
}

void hid_close_source(hid_source *source)
{
	CFRelease(source->services);
	CFRelease(source->client);
	dlclose(source->library);
}
