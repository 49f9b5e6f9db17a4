/* Simulated IOKit service and user-client calls used to reach AppleSMC.
   The HID event-system functions are deliberately not declared here: the
   HID binding resolves them by name at run time. */
#ifndef THERMAL_SIM_IOKITLIB_H
#define THERMAL_SIM_IOKITLIB_H

#include <stddef.h>
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>
#include <mach/mach.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int io_object_t;
typedef unsigned int io_service_t;
typedef unsigned int io_connect_t;

extern const mach_port_t kIOMainPortDefault;

CFMutableDictionaryRef IOServiceMatching(const char *name);
/* Consumes one reference to the matching dictionary, whatever the result. */
io_service_t IOServiceGetMatchingService(mach_port_t main_port, CFDictionaryRef matching);
kern_return_t IOServiceOpen(io_service_t service, mach_port_t owning_task, uint32_t type,
                            io_connect_t *connect);
kern_return_t IOObjectRelease(io_object_t object);
kern_return_t IOServiceClose(io_connect_t connect);
kern_return_t IOConnectCallStructMethod(mach_port_t connection, uint32_t selector,
                                        const void *input, size_t input_size, void *output,
                                        size_t *output_size);

#ifdef __cplusplus
}
#endif

#endif
