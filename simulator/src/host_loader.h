/* The C library's loader, for the simulated one (host_loader.cpp, the one
 * file that sees it). Modes are the platform's RTLD_* values, as the
 * stand-in <dlfcn.h> gives them. */
#ifndef THERMAL_SIM_HOST_LOADER_H
#define THERMAL_SIM_HOST_LOADER_H

void *sim_host_dlopen(const char *path, int mode);
/* The simulator's own library, which holds the IOKit functions. */
void *sim_host_dlopen_self(int mode);
void *sim_host_dlsym(void *handle, const char *name);
int sim_host_dlclose(void *handle);

#endif
