/* The simulated loader, as the stand-in <dlfcn.h> declares it: the macOS
 * IOKit path gives this library itself (which holds the HID event-system
 * functions, as IOKit does on the platform); every other path goes to the
 * C library's loader. Loaded libraries are numbered lib1, lib2, ... and
 * counted as live until closed. */
#include <dlfcn.h>
#include <string.h>

#include "call.h"
#include "export.h"
#include "host_loader.h"
#include "run.h"
#include "trace.h"

namespace {

const char IOKIT_PATH[] = "/System/Library/Frameworks/IOKit.framework/IOKit";
const size_t MAX_LIBRARIES = 4096;

struct library {
	void *handle;
	int open;
};
library libraries[MAX_LIBRARIES];
size_t library_count;
long live_libraries;

/* The newest open entry for `handle`, else the newest closed one, else 0. */
size_t find(void *handle, int *open)
{
	size_t closed = 0;
	for (size_t i = library_count; i > 0; --i) {
		if (libraries[i - 1].handle != handle)
			continue;
		if (libraries[i - 1].open) {
			*open = 1;
			return i;
		}
		if (!closed)
			closed = i;
	}
	*open = 0;
	return closed;
}

/* The flags exactly as given, by name, in this order; bits without a name in hex. */
void trace_mode(int mode)
{
	static const struct {
		int flag;
		const char *name;
	} names[] = {{RTLD_LAZY, "RTLD_LAZY"},         {RTLD_NOW, "RTLD_NOW"},
	             {RTLD_LOCAL, "RTLD_LOCAL"},       {RTLD_GLOBAL, "RTLD_GLOBAL"},
	             {RTLD_NODELETE, "RTLD_NODELETE"}, {RTLD_NOLOAD, "RTLD_NOLOAD"}};
	const char *separator = " ";
	int rest = mode;
	for (const auto &n : names) {
		if (!(mode & n.flag))
			continue;
		sim_trace_add("%s%s", separator, n.name);
		separator = "|";
		rest &= ~n.flag;
	}
	if (rest)
		sim_trace_add("%s0x%x", separator, static_cast<unsigned>(rest));
	else if (!mode)
		sim_trace_add(" 0");
}

void trace_handle(void *handle)
{
	int open = 0;
	size_t index = find(handle, &open);
	if (!handle)
		sim_trace_add(" NULL");
	else if (index)
		sim_trace_add(" lib%zu", index);
	else
		sim_trace_add(" foreign");
}

} /* namespace */

void sim_libraries_reset(void)
{
	/* Whatever the last run left loaded is unloaded for real here. */
	for (size_t i = 0; i < library_count; ++i)
		if (libraries[i].open && libraries[i].handle)
			sim_host_dlclose(libraries[i].handle);
	library_count = 0;
	live_libraries = 0;
}

long sim_libraries_live(void)
{
	return live_libraries;
}

SIM_EXPORT void *dlopen(const char *path, int mode)
{
	sim_call_begin("dlopen");
	sim_trace_string(path);
	trace_mode(mode);
	if (sim_call_fails(nullptr, "null"))
		return nullptr;
	void *handle = nullptr;
	if (library_count < MAX_LIBRARIES)
		handle = path && strcmp(path, IOKIT_PATH) == 0 ? sim_host_dlopen_self(mode)
		                                               : sim_host_dlopen(path, mode);
	if (!handle) {
		sim_trace_add(" -> null");
	} else {
		libraries[library_count].handle = handle;
		libraries[library_count].open = 1;
		++library_count;
		++live_libraries;
		sim_trace_add(" -> lib%zu", library_count);
	}
	sim_call_end();
	return handle;
}

SIM_EXPORT void *dlsym(void *handle, const char *symbol)
{
	sim_call_begin("dlsym");
	trace_handle(handle);
	sim_trace_string(symbol);
	int open = 0;
	size_t index = handle ? find(handle, &open) : 0;
	if (index && !open)
		sim_trace_fault("lib%zu was already closed", index);
	if (!symbol)
		sim_trace_fault("name is NULL");
	if (sim_call_fails(symbol, "null"))
		return nullptr;
	void *found = symbol && !(index && !open) ? sim_host_dlsym(handle, symbol) : nullptr;
	sim_trace_add(found ? " -> ok" : " -> null");
	sim_call_end();
	return found;
}

SIM_EXPORT int dlclose(void *handle)
{
	sim_call_begin("dlclose");
	trace_handle(handle);
	int open = 0;
	size_t index = handle ? find(handle, &open) : 0;
	int result = -1;
	if (!handle) {
		sim_trace_fault("handle is NULL");
	} else if (index && !open) {
		sim_trace_fault("lib%zu was already closed", index);
	} else {
		result = sim_host_dlclose(handle);
		if (index) {
			libraries[index - 1].open = 0;
			--live_libraries;
		}
	}
	sim_trace_add(" -> %d", result);
	sim_call_end();
	return result;
}
