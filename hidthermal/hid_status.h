#ifndef HIDTHERMAL_HID_STATUS_H
#define HIDTHERMAL_HID_STATUS_H

/* The status tokens of hidthermal, in the order of the stages that give them.
 * The first five name a failed open stage. Each is defined once, in
 * hid_status.cpp: a token has one address, which the capture compares, and
 * the program holds no weak definition for the loader to look up. */
extern const char HID_STATUS_IOKIT_UNAVAILABLE[];
extern const char HID_STATUS_SYMBOLS_UNAVAILABLE[];
extern const char HID_STATUS_CLIENT_UNAVAILABLE[];
extern const char HID_STATUS_MATCHING_FAILED[];
extern const char HID_STATUS_SENSORS_UNAVAILABLE[];
extern const char HID_STATUS_NO_READABLE[];
extern const char HID_STATUS_OK[];

constexpr const char *HID_STATUS_TOKENS[] = {
	HID_STATUS_IOKIT_UNAVAILABLE,
	HID_STATUS_SYMBOLS_UNAVAILABLE,
	HID_STATUS_CLIENT_UNAVAILABLE,
	HID_STATUS_MATCHING_FAILED,
	HID_STATUS_SENSORS_UNAVAILABLE,
	HID_STATUS_NO_READABLE,
	HID_STATUS_OK,
};

#endif
