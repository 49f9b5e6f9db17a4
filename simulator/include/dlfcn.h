/* Simulated loader: the three calls the probes make, with the platform's
   flag values. Each name is bound to the simulator's loader (sim_dlopen and
   so on), so code that says dlopen reaches the simulated platform while the
   C library's own dlopen stays what it is for everyone else in the process. */
#ifndef THERMAL_SIM_DLFCN_H
#define THERMAL_SIM_DLFCN_H

#ifdef __cplusplus
extern "C" {
#endif

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x4
#define RTLD_GLOBAL 0x8
#define RTLD_NOLOAD 0x10
#define RTLD_NODELETE 0x80

void *dlopen(const char *path, int mode) __asm__("sim_dlopen");
void *dlsym(void *handle, const char *symbol) __asm__("sim_dlsym");
int dlclose(void *handle) __asm__("sim_dlclose");

#ifdef __cplusplus
}
#endif

#endif
