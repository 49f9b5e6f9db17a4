#ifndef HIDTHERMAL_SENSOR_CLASS_H
#define HIDTHERMAL_SENSOR_CLASS_H

/* A sensor name is at most 255 bytes and its terminator. */
enum { NAME_BUF_SIZE = 256 };

enum sensor_class {
	SENSOR_NONE,
	SENSOR_GPU_CORE,
	SENSOR_GPU_HOTSPOT,
	SENSOR_SOC,
};

/* True when the lowercase ASCII pattern occurs in the first 255 bytes of
 * name, with ASCII capitals of the name folded to lowercase. */
bool contains(const char *name, const char *pattern);
sensor_class classify_sensor(const char *name);

#endif
