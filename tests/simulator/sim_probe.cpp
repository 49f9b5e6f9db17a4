/* A tiny program on the simulated platform, run as a child process by the
 * startup tests: it loads IOKit by its macOS path, lists the HID services
 * and prints how many there are. With the argument "leak" it keeps one
 * number unreleased. */
#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
	typedef CFTypeRef (*create_fn)(CFAllocatorRef);
	typedef CFArrayRef (*copy_services_fn)(CFTypeRef);
	void *library =
		dlopen("/System/Library/Frameworks/IOKit.framework/IOKit", RTLD_LAZY | RTLD_LOCAL);
	if (!library) {
		printf("no library\n");
		return 0;
	}
	create_fn create =
		reinterpret_cast<create_fn>(dlsym(library, "IOHIDEventSystemClientCreate"));
	copy_services_fn copy_services = reinterpret_cast<copy_services_fn>(
		dlsym(library, "IOHIDEventSystemClientCopyServices"));
	CFTypeRef client = create ? create(kCFAllocatorDefault) : nullptr;
	CFArrayRef services = client ? copy_services(client) : nullptr;
	printf("services %ld\n", services ? CFArrayGetCount(services) : -1L);
	if (services)
		CFRelease(services);
	if (client)
		CFRelease(client);
	if (argc > 1 && strcmp(argv[1], "leak") == 0) {
		int value = 1;
		CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
	}
	dlclose(library);
	return 0;
}
