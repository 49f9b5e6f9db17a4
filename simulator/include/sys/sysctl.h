/* Simulated system information by name: the machine's identity strings
   ("hw.model", "kern.osproductversion", "kern.osversion"). */
#ifndef THERMAL_SIM_SYS_SYSCTL_H
#define THERMAL_SIM_SYS_SYSCTL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int sysctlbyname(const char *name, void *oldp, size_t *oldlenp, void *newp, size_t newlen);

#ifdef __cplusplus
}
#endif

#endif
