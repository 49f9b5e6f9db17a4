/* The floor of a probe run: a process that links the same libraries as the
 * probe, loads the same library at run time where the probe loads one, and
 * prints one fixed line. Built twice: with BASELINE_LOADS_IOKIT for
 * hidthermal, without it for keythermal. */
#include <stdio.h>

#include <CoreFoundation/CoreFoundation.h>
#ifdef BASELINE_LINKS_IOKIT
#include <IOKit/IOKitLib.h>
#endif
#ifdef BASELINE_LOADS_IOKIT
#include <dlfcn.h>
#endif

/* One reference into each linked library keeps it a dependency of this
 * program, as the probe's own calls keep it one of the probe, even where
 * the linker drops libraries that nothing references. */
void (*volatile baseline_cf_reference)(CFTypeRef) = CFRelease;
#ifdef BASELINE_LINKS_IOKIT
kern_return_t (*volatile baseline_iokit_reference)(io_connect_t) = IOServiceClose;
#endif

int main(void)
{
#ifdef BASELINE_LOADS_IOKIT
	void *library =
		dlopen("/System/Library/Frameworks/IOKit.framework/IOKit", RTLD_LAZY | RTLD_LOCAL);
	if (library != NULL)
		dlclose(library);
#endif
	fputs("{\"status\":\"baseline\"}\n", stdout);
	return 0;
}
