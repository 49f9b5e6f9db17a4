#ifndef HIDTHERMAL_HID_PRODUCT_WHOLE_H
#define HIDTHERMAL_HID_PRODUCT_WHOLE_H

#include "hid_source.h"

/* The reads of a service's "Product" that only thermalcapture makes:
 * hidthermal reads a name into its fixed buffer, the capture reads it whole
 * to say what the buffer missed. */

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

/* The current service's "Product" read again whole: as many of its whole
 * characters as size bytes hold go into bytes, unterminated. False when the
 * service has none. */
bool hid_service_whole_product(hid_source *source, unsigned char *bytes, long size,
                               hid_whole_product *whole);
/* Whether a "Product" of type type_id is a number. */
bool hid_product_is_number(unsigned long type_id);

#endif
