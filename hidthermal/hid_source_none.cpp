/* The sensor source of a machine without the platform's HID library: the
 * library cannot be loaded, so no source ever opens. */
#include "hid_source.h"

const char *hid_open_source(hid_source *)
{
	return HID_STATUS_IOKIT_UNAVAILABLE;
}

int hid_service_count(hid_source *)
{
	return 0;
}

bool hid_service_name(hid_source *, int, char *)
{
	return false;
}

bool hid_service_temperature(hid_source *, int, double *)
{
	return false;
}

void hid_close_source(hid_source *)
{
}
