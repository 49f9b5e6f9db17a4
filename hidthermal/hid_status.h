#ifndef HIDTHERMAL_HID_STATUS_H
#define HIDTHERMAL_HID_STATUS_H

/* The status tokens of hidthermal, in the order of the stages that give them.
 * The first five name a failed open stage. */
inline constexpr char HID_STATUS_IOKIT_UNAVAILABLE[] = "iokit_unavailable";
inline constexpr char HID_STATUS_SYMBOLS_UNAVAILABLE[] = "iohid_symbols_unavailable";
inline constexpr char HID_STATUS_CLIENT_UNAVAILABLE[] = "iohid_client_unavailable";
inline constexpr char HID_STATUS_MATCHING_FAILED[] = "matching_failed";
inline constexpr char HID_STATUS_SENSORS_UNAVAILABLE[] = "sensors_unavailable";
inline constexpr char HID_STATUS_NO_READABLE[] = "no_readable_gpu_or_soc_sensor";
inline constexpr char HID_STATUS_OK[] = "ok";

inline constexpr const char *HID_STATUS_TOKENS[] = {
	HID_STATUS_IOKIT_UNAVAILABLE,
	HID_STATUS_SYMBOLS_UNAVAILABLE,
	HID_STATUS_CLIENT_UNAVAILABLE,
	HID_STATUS_MATCHING_FAILED,
	HID_STATUS_SENSORS_UNAVAILABLE,
	HID_STATUS_NO_READABLE,
	HID_STATUS_OK,
};

#endif
