/*
 * Holds the text of each status a run can end with; hid_open_source or hid_stats_status picks one
 * and the report prints it.
 */
#include "hid_status.h"

const char HID_STATUS_IOKIT_UNAVAILABLE[] = "iokit_unavailable";
const char HID_STATUS_SYMBOLS_UNAVAILABLE[] = "iohid_symbols_unavailable";
const char HID_STATUS_CLIENT_UNAVAILABLE[] = "iohid_client_unavailable";
const char HID_STATUS_MATCHING_FAILED[] = "matching_failed";
const char HID_STATUS_SENSORS_UNAVAILABLE[] = "sensors_unavailable";
const char HID_STATUS_NO_READABLE[] = "no_readable_gpu_or_soc_sensor";
const char HID_STATUS_OK[] = "ok";
