/* The C library's loader, for the simulated one in loader.cpp. This is the
 * one file of the simulator built without the stand-in headers: it needs
 * the system's <dlfcn.h>, whose flags differ from the platform's. */
#include <dlfcn.h>

#include "host_loader.h"

/* The platform's flag values, as the stand-in <dlfcn.h> gives them. */
namespace {

const int PLATFORM_LAZY = 0x1;
const int PLATFORM_NOW = 0x2;
const int PLATFORM_GLOBAL = 0x8;
const int PLATFORM_NOLOAD = 0x10;
const int PLATFORM_NODELETE = 0x80;

/* RTLD_LOCAL is the C library's default (0); other platform bits mean
 * nothing to it. */
int host_mode(int mode)
{
	int host = 0;
	if (mode & PLATFORM_LAZY)
		host |= RTLD_LAZY;
	if (mode & PLATFORM_NOW)
		host |= RTLD_NOW;
	if (mode & PLATFORM_GLOBAL)
		host |= RTLD_GLOBAL;
	if (mode & PLATFORM_NOLOAD)
		host |= RTLD_NOLOAD;
	if (mode & PLATFORM_NODELETE)
		host |= RTLD_NODELETE;
	return host;
}

} /* namespace */

void *sim_host_dlopen(const char *path, int mode)
{
	return dlopen(path, host_mode(mode));
}

void *sim_host_dlopen_self(int mode)
{
	Dl_info self;
	if (!dladdr(reinterpret_cast<void *>(&sim_host_dlopen_self), &self) || !self.dli_fname)
		return nullptr;
	return dlopen(self.dli_fname, host_mode(mode));
}

void *sim_host_dlsym(void *handle, const char *name)
{
	return dlsym(handle, name);
}

int sim_host_dlclose(void *handle)
{
	return dlclose(handle);
}
