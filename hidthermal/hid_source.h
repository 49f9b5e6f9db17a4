#ifndef HIDTHERMAL_HID_SOURCE_H
#define HIDTHERMAL_HID_SOURCE_H

#include "hid_status.h"
#include "sensor_class.h"

/* The most services one run visits. */
enum { HID_MAX_SERVICES = 512 };

/* A function resolved from the platform library; the binding casts it back
 * to its real type before the call. */
typedef void (*hid_function)(void);

/* The open sensor source. It lives in the caller's frame; only the
 * operations below, in the platform binding, look inside. */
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
	const void *service; /* the element taken by the last name or product read */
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

/* The "Product" property read whole: its type, and for a string how much
 * of its UTF-8 form the caller's buffer holds. */
struct hid_whole_product {
	unsigned long type_id;
	long units;     /* the name's length in UTF-16 units */
	long converted; /* the units that the bytes in the buffer hold */
	long size;      /* the whole UTF-8 form's size in bytes, when measured */
	long length;    /* the bytes in the buffer */
	bool is_string;
	bool measured; /* the size was measured over every unit */
};

/* Returns nullptr when the source is ready, or the status token of the open
 * stage that failed, in which case nothing is held. */
const char *hid_open_source(hid_source *source);
/* The same open, telling in failure which calls failed. */
const char *hid_open_source_detailed(hid_source *source, hid_open_failure *failure);
/* The number of services to visit, 0 to HID_MAX_SERVICES. */
int hid_service_count(hid_source *source);
/* The number of services listed, 0 or more. */
long hid_service_total(hid_source *source);
/* Fills name (NAME_BUF_SIZE bytes, zero-terminated) with the service's
 * "Product" name; false when the service has none. */
bool hid_service_name(hid_source *source, int index, char *name);
/* The service's "Product" property: false when it has none; for a string,
 * its UTF-8 form is converted into name (size bytes), which is left as the
 * conversion leaves it. */
bool hid_service_product(hid_source *source, int index, char *name, long size,
                         hid_product *product);
/* The "Product" of the service that the last hid_service_name or
 * hid_service_product for the same index took, read again whole: as many of
 * its whole characters as size bytes hold go into bytes, unterminated.
 * False when the service has none. */
bool hid_service_whole_product(hid_source *source, int index, unsigned char *bytes, long size,
                               hid_whole_product *whole);
/* Whether a "Product" of type type_id is a number. */
bool hid_product_is_number(unsigned long type_id);
/* The service's temperature, unchecked; false when there is none. Called
 * only after hid_service_name or hid_service_product for the same index. */
bool hid_service_temperature(hid_source *source, int index, double *celsius);
void hid_close_source(hid_source *source);

#endif
