// The loader behind the shim: the macOS IOKit path loads the simulated HID
// library; every other path goes to the real loader. Loaded libraries are
// numbered lib1, lib2, ... and counted as live until closed.
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include "sim_internal.h"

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

// The newest open entry for `handle`, else the newest closed one, else 0.
size_t find(void *handle, int *open) {
    size_t closed = 0;
    for (size_t i = library_count; i > 0; --i) {
        if (libraries[i - 1].handle != handle) continue;
        if (libraries[i - 1].open) {
            *open = 1;
            return i;
        }
        if (!closed) closed = i;
    }
    *open = 0;
    return closed;
}

void trace_flags(int flags) {
    // RTLD_LOCAL is 0 here: it is shown whenever RTLD_GLOBAL is absent.
    int binding = flags & (RTLD_LAZY | RTLD_NOW);
    if (binding == RTLD_LAZY)
        sim_trace_add(" RTLD_LAZY");
    else if (binding == RTLD_NOW)
        sim_trace_add(" RTLD_NOW");
    else
        sim_trace_add(" 0x%x", (unsigned)binding);
    sim_trace_add("|%s", (flags & RTLD_GLOBAL) ? "RTLD_GLOBAL" : "RTLD_LOCAL");
    if (flags & RTLD_NODELETE) sim_trace_add("|RTLD_NODELETE");
    if (flags & RTLD_NOLOAD) sim_trace_add("|RTLD_NOLOAD");
    int other = flags & ~(RTLD_NOW | RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE | RTLD_NOLOAD);
    if (other) sim_trace_add("|0x%x", (unsigned)other);
}

void trace_handle(void *handle) {
    int open = 0;
    size_t index = find(handle, &open);
    if (!handle)
        sim_trace_add(" NULL");
    else if (index)
        sim_trace_add(" lib%zu", index);
    else
        sim_trace_add(" foreign");
}

}  // namespace

void sim_libraries_reset(void) {
    // Whatever the last run left loaded is unloaded for real here.
    for (size_t i = 0; i < library_count; ++i)
        if (libraries[i].open && libraries[i].handle) dlclose(libraries[i].handle);
    library_count = 0;
    live_libraries = 0;
}

long sim_libraries_live(void) { return live_libraries; }

SIM_API void *sim_loader_dlopen(const char *path, int flags, const char *iokit_library) {
    sim_ensure_started();
    sim_trace_begin("dlopen");
    if (path)
        sim_trace_quoted(" ", (const unsigned char *)path, strlen(path));
    else
        sim_trace_add(" NULL");
    trace_flags(flags);
    if (sim_fallible(SIM_FALLIBLE_DLOPEN, NULL)) {
        sim_trace_end_injected("null");
        return NULL;
    }
    const char *real_path = path && strcmp(path, IOKIT_PATH) == 0 ? iokit_library : path;
    void *handle = library_count < MAX_LIBRARIES ? dlopen(real_path, flags) : NULL;
    if (!handle) {
        sim_trace_add(" -> null");
    } else {
        libraries[library_count].handle = handle;
        libraries[library_count].open = 1;
        ++library_count;
        ++live_libraries;
        sim_trace_add(" -> lib%zu", library_count);
    }
    sim_trace_end();
    return handle;
}

SIM_API void *sim_loader_dlsym(void *handle, const char *name) {
    sim_ensure_started();
    sim_trace_begin("dlsym");
    trace_handle(handle);
    if (name)
        sim_trace_quoted(" ", (const unsigned char *)name, strlen(name));
    else
        sim_trace_add(" NULL");
    int open = 0;
    size_t index = handle ? find(handle, &open) : 0;
    if (index && !open) sim_trace_fault("lib%zu was already closed", index);
    if (!name) sim_trace_fault("name is NULL");
    if (sim_fallible(SIM_FALLIBLE_DLSYM, name)) {
        sim_trace_end_injected("null");
        return NULL;
    }
    void *symbol = name && !(index && !open) ? dlsym(handle, name) : NULL;
    sim_trace_add(symbol ? " -> ok" : " -> null");
    sim_trace_end();
    return symbol;
}

SIM_API int sim_loader_dlclose(void *handle) {
    sim_ensure_started();
    sim_trace_begin("dlclose");
    trace_handle(handle);
    int open = 0;
    size_t index = handle ? find(handle, &open) : 0;
    int result = -1;
    if (!handle) {
        sim_trace_fault("handle is NULL");
    } else if (index && !open) {
        sim_trace_fault("lib%zu was already closed", index);
    } else {
        result = dlclose(handle);
        if (index) {
            libraries[index - 1].open = 0;
            --live_libraries;
        }
    }
    sim_trace_add(" -> %d", result);
    sim_trace_end();
    return result;
}
