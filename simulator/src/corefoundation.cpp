// Simulated CoreFoundation: reference-counted strings, numbers, dictionaries
// and arrays with the platform's ownership rules.
#include <stdlib.h>
#include <string.h>

#include "sim_internal.h"

#define CF_API extern "C" __attribute__((visibility("default")))

CF_API const CFAllocatorRef kCFAllocatorDefault = NULL;
CF_API const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, {0, 0, 0, 0, 0}};
CF_API const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, {0, 0, 0, 0}};

namespace {

const CFIndex MAX_DICTIONARY_ENTRIES = 4096;

const char *number_type_name(CFNumberType type) {
    switch (type) {
    case 3: return "kCFNumberSInt32Type";
    case 4: return "kCFNumberSInt64Type";
    case 9: return "kCFNumberIntType";
    case 10: return "kCFNumberLongType";
    }
    return NULL;
}

}  // namespace

CF_API CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void *value) {
    sim_ensure_started();
    sim_trace_begin("CFNumberCreate");
    const char *type_name = number_type_name(type);
    int64_t number = 0;
    if (type_name)
        sim_trace_add(" %s", type_name);
    else
        sim_trace_add(" type%ld", type);
    int valid = type_name && value;
    if (!type_name) sim_trace_fault("unsupported number type %ld", type);
    if (!value) {
        sim_trace_add(" NULL");
        sim_trace_fault("value pointer is NULL");
    } else if (type_name) {
        if (type == 3 || type == 9) {
            int32_t v;
            memcpy(&v, value, sizeof v);
            number = v;
        } else {
            memcpy(&number, value, sizeof number);
        }
        sim_trace_add(" %lld", (long long)number);
    }
    const void *handle = NULL;
    if (sim_fallible(SIM_FALLIBLE_NUMBER, NULL)) {
        sim_trace_end_injected("null");
        return NULL;
    }
    if (valid) {
        sim_object *o = sim_object_new(SIM_NUMBER, &handle);
        if (o) o->number = number;
    }
    sim_trace_add(" ->");
    sim_trace_object(handle);
    sim_trace_end();
    return (CFNumberRef)handle;
}

// Dictionary entries: keys[0..count) then values[0..count) in one block.
CF_API CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void **keys, const void **values,
                                          CFIndex count,
                                          const CFDictionaryKeyCallBacks *key_callbacks,
                                          const CFDictionaryValueCallBacks *value_callbacks) {
    sim_ensure_started();
    sim_trace_begin("CFDictionaryCreate");
    sim_trace_add(" %ld", count);
    int valid = 1;
    if (count < 0 || count > MAX_DICTIONARY_ENTRIES) {
        sim_trace_fault("entry count %ld is out of range", count);
        valid = 0;
    } else if (count > 0 && (!keys || !values)) {
        sim_trace_fault("keys or values is NULL");
        valid = 0;
    }
    if (valid) {
        for (CFIndex i = 0; i < count; ++i) {
            sim_trace_object(keys[i]);
            sim_trace_object_after("=", values[i]);
        }
        for (CFIndex i = 0; i < count; ++i) {
            valid &= sim_object_get(keys[i], 0, "key") != NULL;
            valid &= sim_object_get(values[i], 0, "value") != NULL;
        }
    }
    int retains_keys = key_callbacks == &kCFTypeDictionaryKeyCallBacks;
    int retains_values = value_callbacks == &kCFTypeDictionaryValueCallBacks;
    sim_trace_add(retains_keys ? " kCFTypeDictionaryKeyCallBacks"
                               : key_callbacks ? " foreign" : " NULL");
    sim_trace_add(retains_values ? " kCFTypeDictionaryValueCallBacks"
                                 : value_callbacks ? " foreign" : " NULL");
    if ((key_callbacks && !retains_keys) || (value_callbacks && !retains_values)) {
        sim_trace_fault("callbacks other than the CFType ones are not simulated");
        valid = 0;
    }
    const void *handle = NULL;
    if (sim_fallible(SIM_FALLIBLE_DICTIONARY, NULL)) {
        sim_trace_end_injected("null");
        return NULL;
    }
    sim_object *o = valid ? sim_object_new(SIM_DICTIONARY, &handle) : NULL;
    if (o && count) {
        o->keys = (const void **)malloc(2 * (size_t)count * sizeof *o->keys);
        if (!o->keys) {
            sim_object_release(o);
            o = NULL;
            handle = NULL;
        }
    }
    if (o) {
        o->count = (size_t)count;
        o->retains_keys = retains_keys;
        o->retains_values = retains_values;
        for (size_t i = 0; i < o->count; ++i) {
            o->keys[i] = keys[i];
            o->keys[o->count + i] = values[i];
            if (retains_keys) sim_object_retain(sim_object_get(keys[i], 0, "key"));
            if (retains_values) sim_object_retain(sim_object_get(values[i], 0, "value"));
        }
    }
    sim_trace_add(" ->");
    sim_trace_object(o ? handle : NULL);
    sim_trace_end();
    return (CFDictionaryRef)(o ? handle : NULL);
}

CF_API CFIndex CFArrayGetCount(CFArrayRef array) {
    sim_ensure_started();
    sim_trace_begin("CFArrayGetCount");
    sim_trace_object(array);
    sim_object *o = sim_object_get(array, SIM_ARRAY, "array");
    CFIndex count = o ? (CFIndex)o->count : 0;
    sim_trace_add(" -> %ld", count);
    sim_trace_end();
    return count;
}

CF_API const void *CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    sim_ensure_started();
    sim_trace_begin("CFArrayGetValueAtIndex");
    sim_trace_object(array);
    sim_trace_add(" %ld ->", index);
    sim_object *o = sim_object_get(array, SIM_ARRAY, "array");
    const void *item = NULL;
    if (o && (index < 0 || (size_t)index >= o->count))
        sim_trace_fault("index %ld is outside 0..%zu", index, o->count);
    else if (o)
        item = o->items[index];
    sim_trace_object(item);
    sim_trace_end();
    return item;
}

CF_API CFTypeID CFGetTypeID(CFTypeRef object) {
    sim_ensure_started();
    sim_trace_begin("CFGetTypeID");
    sim_trace_object(object);
    sim_object *o = sim_object_get(object, 0, "object");
    CFTypeID id = o ? sim_kind_type_id(o->kind) : 0;
    sim_trace_add(" -> %lu", id);
    sim_trace_end();
    return id;
}

CF_API CFTypeID CFStringGetTypeID(void) {
    sim_ensure_started();
    sim_trace_begin("CFStringGetTypeID");
    CFTypeID id = sim_kind_type_id(SIM_STRING);
    sim_trace_add(" -> %lu", id);
    sim_trace_end();
    return id;
}

CF_API CFTypeID CFNumberGetTypeID(void) {
    sim_ensure_started();
    sim_trace_begin("CFNumberGetTypeID");
    CFTypeID id = sim_kind_type_id(SIM_NUMBER);
    sim_trace_add(" -> %lu", id);
    sim_trace_end();
    return id;
}

// The UTF-8 form of a simulated string is its bytes, whatever they are.
CF_API Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex buffer_size,
                                  CFStringEncoding encoding) {
    sim_ensure_started();
    sim_trace_begin("CFStringGetCString");
    sim_trace_object(string);
    sim_trace_add(" %ld", buffer_size);
    if (encoding == kCFStringEncodingUTF8)
        sim_trace_add(" kCFStringEncodingUTF8");
    else
        sim_trace_add(" 0x%x", (unsigned)encoding);
    sim_object *o = sim_object_get(string, SIM_STRING, "string");
    if (!buffer) sim_trace_fault("buffer is NULL");
    if (sim_fallible(SIM_FALLIBLE_PLAIN, NULL)) {
        sim_trace_end_injected("false");
        return 0;
    }
    Boolean fits = 0;
    size_t written = 0;
    if (o && buffer && buffer_size > 0 && encoding == kCFStringEncodingUTF8) {
        fits = o->length < (size_t)buffer_size;
        written = fits ? o->length : (size_t)buffer_size - 1;
        if (written) memcpy(buffer, o->bytes, written);
        if (fits) buffer[written] = 0;
    }
    sim_trace_add(fits ? " -> true" : " -> false");
    if (written || fits) sim_trace_quoted(" ", o->bytes, written);
    sim_trace_end();
    return fits;
}

CF_API void CFRelease(CFTypeRef object) {
    sim_ensure_started();
    sim_trace_begin("CFRelease");
    sim_trace_object(object);
    sim_object *o = sim_object_get(object, 0, "object");
    if (o) sim_object_release(o);
    sim_trace_end();
}
