#ifndef HIDTHERMAL_HID_SOURCE_H
#define HIDTHERMAL_HID_SOURCE_H

#include "hid_status.h"
#include "sensor_class.h"

/* A function resolved from the platform library; the binding casts it back
 * to its real type before the call. */
typedef void (*hid_function)(void);

/* The open sensor source. It lives in the caller's frame; only the platform
 * binding's operations, below and in hid_product_whole.h, look inside. */
struct hid_source {
	void *library;
	hid_function client_create;
	hid_function client_set_matching;
	hid_function client_copy_services;
	hid_function service_copy_property;
	hid_function service_copy_event;
	hid_function event_get_float_value;
	const void *client;
	const void *services;
	const void *service; /* the current service: the one the last name or product read took */
};

/* The six event-system functions, in the order the open looks them up. */
enum { HID_FUNCTION_COUNT = 6 };
extern const char *const hid_function_names[HID_FUNCTION_COUNT];

/* Which calls made an open fail, beyond the stage its status token names. */
struct hid_open_failure {
	bool missing[HID_FUNCTION_COUNT]; /* not found, by hid_function_names */
	bool number_failed[2];            /* the usage page and the usage number */
};

/* What a service's "Product" property is, beyond its name. */
struct hid_product {
	unsigned long type_id;
	bool is_string;
	bool converted; /* the UTF-8 form and its terminator fit the buffer */
};

/* Returns nullptr when the source is ready, or the status token of the open
 * stage that failed, in which case nothing is held and failure says which
 * calls failed. */
const char *hid_open_source(hid_source *source, hid_open_failure *failure);
/* The number of services listed, 0 or more. */
long hid_service_count(hid_source *source);
/* Makes service index (0 to the count less one) the current service and
 * fills name (NAME_BUF_SIZE bytes, zero-terminated) with its "Product" name;
 * false when it has none. */
bool hid_service_name(hid_source *source, int index, char *name);
/* Makes service index the current service and reads its "Product"
 * property: false when it has none; for a string, its UTF-8 form is
 * converted into name (size bytes), which is left as the conversion leaves
 * it. */
bool hid_service_product(hid_source *source, int index, char *name, long size,
                         hid_product *product);
/* The current service's temperature, unchecked; false when there is none.
 * Called only after a name or product read has made a service current. */
bool hid_service_temperature(hid_source *source, double *celsius);
void hid_close_source(hid_source *source);

#endif
