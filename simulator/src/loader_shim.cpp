// Linked into Linux builds that load IOKit by its macOS path. With
// -Wl,--wrap the program's own dlopen/dlsym/dlclose calls land here.
extern "C" {
void *sim_loader_dlopen(const char *path, int flags, const char *iokit_library);
void *sim_loader_dlsym(void *handle, const char *name);
int sim_loader_dlclose(void *handle);

void *__wrap_dlopen(const char *path, int flags) {
    return sim_loader_dlopen(path, flags, THERMAL_SIM_IOKIT_LIBRARY);
}

void *__wrap_dlsym(void *handle, const char *name) { return sim_loader_dlsym(handle, name); }

int __wrap_dlclose(void *handle) { return sim_loader_dlclose(handle); }
}
