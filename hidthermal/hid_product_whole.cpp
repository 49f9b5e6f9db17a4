/* The capture's reads of a service's "Product", on the platform. */
#include "hid_product_whole.h"

#include "hid_event_system.h"

/* Measures the name's UTF-8 form over all its units, then converts as much
 * of it as the buffer holds. */
static void read_whole_name(CFStringRef name, unsigned char *bytes, long size,
                            hid_whole_product *whole)
{
	whole->units = CFStringGetLength(name);
	CFRange all = CFRangeMake(0, whole->units);
	CFIndex needed = 0;
	whole->measured = CFStringGetBytes(name, all, kCFStringEncodingUTF8, 0, false, nullptr, 0,
	                                   &needed) == whole->units;
	whole->size = whole->measured ? needed : 0;
	CFIndex used = 0;
	whole->converted =
		CFStringGetBytes(name, all, kCFStringEncodingUTF8, 0, false, bytes, size, &used);
	whole->length = used;
}

bool hid_service_whole_product(hid_source *source, unsigned char *bytes, long size,
                               hid_whole_product *whole)
{
	*whole = hid_whole_product();
	CFTypeRef value = hid_copy_current_product(source);
	if (value == nullptr)
		return false;
	whole->type_id = CFGetTypeID(value);
	whole->is_string = whole->type_id == CFStringGetTypeID();
	if (whole->is_string)
		read_whole_name(static_cast<CFStringRef>(value), bytes, size, whole);
	CFRelease(value);
	return true;
}

bool hid_product_is_number(unsigned long type_id)
{
	return type_id == CFNumberGetTypeID();
}
