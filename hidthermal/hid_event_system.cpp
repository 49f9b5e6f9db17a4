/* The sensor source on the platform: IOKit's HID event-system client, loaded
 * at run time, listing the vendor temperature sensors. Every object taken
 * from the platform is released here, on every path. */
#include "hid_event_system.h"

#include <dlfcn.h>
#include <string.h>

#include "hid_source.h"

static const char IOKIT_PATH[] = "/System/Library/Frameworks/IOKit.framework/IOKit";

/* Vendor temperature sensors: usage page 0xFF00, usage 5. */
static const int SENSOR_USAGE_PAGE = 0xFF00;
static const int SENSOR_USAGE = 5;

/* The temperature event, and its value field: the event type shifted left
 * by 16 bits. */
static const uint32_t TEMPERATURE_EVENT = 15;
static const int32_t TEMPERATURE_FIELD = 0xF0000;

const char *const hid_function_names[HID_FUNCTION_COUNT] = {
	"IOHIDEventSystemClientCreate",       "IOHIDEventSystemClientSetMatching",
	"IOHIDEventSystemClientCopyServices", "IOHIDServiceClientCopyProperty",
	"IOHIDServiceClientCopyEvent",        "IOHIDEventGetFloatValue",
};

/* Stages 4 and 5 of the open: restrict the client to the temperature
 * sensors and copy their list. Returns nullptr with source->services set,
 * or the stage's token; the client and library are the caller's either way. */
static const char *copy_sensor_services(hid_source *source, hid_open_failure *failure)
{
	int page = SENSOR_USAGE_PAGE;
	int usage = SENSOR_USAGE;
	CFNumberRef page_number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &page);
	CFNumberRef usage_number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &usage);
	failure->number_failed[0] = page_number == nullptr;
	failure->number_failed[1] = usage_number == nullptr;
	if (page_number == nullptr || usage_number == nullptr) {
		if (page_number != nullptr)
			CFRelease(page_number);
		if (usage_number != nullptr)
			CFRelease(usage_number);
		return HID_STATUS_MATCHING_FAILED;
	}

	const void *keys[2] = {CFSTR("PrimaryUsagePage"), CFSTR("PrimaryUsage")};
	const void *values[2] = {page_number, usage_number};
	CFDictionaryRef matching = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
	                                              &kCFTypeDictionaryKeyCallBacks,
	                                              &kCFTypeDictionaryValueCallBacks);
	CFRelease(page_number);
	CFRelease(usage_number);
	if (matching == nullptr)
		return HID_STATUS_MATCHING_FAILED;

	reinterpret_cast<client_set_matching_fn>(source->client_set_matching)(source->client,
	                                                                      matching);
	CFRelease(matching);
	CFArrayRef services = reinterpret_cast<client_copy_services_fn>(
		source->client_copy_services)(source->client);
	if (services == nullptr)
		return HID_STATUS_SENSORS_UNAVAILABLE;
	source->services = services;
	return nullptr;
}

const char *hid_open_source(hid_source *source, hid_open_failure *failure)
{
	memset(source, 0, sizeof *source);
	memset(failure, 0, sizeof *failure);

	void *library = dlopen(IOKIT_PATH, RTLD_LAZY | RTLD_LOCAL);
	if (library == nullptr)
		return HID_STATUS_IOKIT_UNAVAILABLE;

	/* All six are looked up before any is tested. */
	hid_function *slots[HID_FUNCTION_COUNT] = {
		&source->client_create,        &source->client_set_matching,
		&source->client_copy_services, &source->service_copy_property,
		&source->service_copy_event,   &source->event_get_float_value,
	};
	bool missing = false;
	for (int i = 0; i < HID_FUNCTION_COUNT; i++) {
		*slots[i] = reinterpret_cast<hid_function>(dlsym(library, hid_function_names[i]));
		failure->missing[i] = *slots[i] == nullptr;
		missing = missing || failure->missing[i];
	}
	if (missing) {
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

	const char *failed = copy_sensor_services(source, failure);
	if (failed != nullptr) {
		CFRelease(client);
		dlclose(library);
		return failed;
	}
	source->library = library;
	return nullptr;
}

long hid_service_count(hid_source *source)
{
	CFIndex count = CFArrayGetCount(static_cast<CFArrayRef>(source->services));
	return count < 1 ? 0 : count;
}

CFTypeRef hid_copy_current_product(hid_source *source)
{
	return reinterpret_cast<service_copy_property_fn>(source->service_copy_property)(
		source->service, CFSTR("Product"));
}

bool hid_service_product(hid_source *source, int index, char *name, long size, hid_product *product)
{
	/* The array keeps its element; hid_service_temperature uses it again. */
	source->service = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(source->services), index);
	CFTypeRef value = hid_copy_current_product(source);
	if (value == nullptr)
		return false;

	product->type_id = CFGetTypeID(value);
	product->is_string = product->type_id == CFStringGetTypeID();
	product->converted =
		product->is_string && CFStringGetCString(static_cast<CFStringRef>(value), name,
	                                                 size, kCFStringEncodingUTF8);
	CFRelease(value);
	return true;
}

bool hid_service_name(hid_source *source, int index, char *name)
{
	/* The conversion's result is not consulted. A name whose UTF-8 form
	 * needs NAME_BUF_SIZE bytes or more fails to convert, and a failed
	 * conversion leaves byte 0 of the buffer zero: the name reads as empty
	 * and is never classified. */
	hid_product product;
	memset(name, 0, NAME_BUF_SIZE);
	return hid_service_product(source, index, name, NAME_BUF_SIZE, &product);
}

bool hid_service_temperature(hid_source *source, double *celsius)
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
