/* Simulated CoreFoundation: the few names the probes use, with the
   platform's types, so code that compiles here compiles on macOS. */
#ifndef THERMAL_SIM_COREFOUNDATION_H
#define THERMAL_SIM_COREFOUNDATION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned char Boolean;
typedef uint32_t CFStringEncoding;
typedef CFIndex CFNumberType;

typedef const void *CFTypeRef;
typedef const struct sim_cf_string *CFStringRef;
typedef const struct sim_cf_number *CFNumberRef;
typedef const struct sim_cf_array *CFArrayRef;
typedef const struct sim_cf_dictionary *CFDictionaryRef;
typedef struct sim_cf_dictionary *CFMutableDictionaryRef;
typedef const struct sim_cf_allocator *CFAllocatorRef;

enum { kCFNumberIntType = 9 };
enum { kCFStringEncodingUTF8 = 0x08000100 };

/* Only the addresses of the two callback constants matter. */
typedef struct {
	CFIndex version;
	const void *callbacks[5];
} CFDictionaryKeyCallBacks;

typedef struct {
	CFIndex version;
	const void *callbacks[4];
} CFDictionaryValueCallBacks;

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

/* CFSTR("text") gives one interned constant string per text; it is never
   freed and never counted as live. */
CFStringRef sim_cf_constant_string(const char *text);
#define CFSTR(text) sim_cf_constant_string("" text "")

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void *value);
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void **keys, const void **values,
                                   CFIndex count, const CFDictionaryKeyCallBacks *key_callbacks,
                                   const CFDictionaryValueCallBacks *value_callbacks);
CFIndex CFArrayGetCount(CFArrayRef array);
const void *CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFTypeID CFGetTypeID(CFTypeRef object);
CFTypeID CFStringGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex buffer_size,
                           CFStringEncoding encoding);
void CFRelease(CFTypeRef object);

/* A string's length and its bytes in an encoding, in pieces of any size. */
typedef unsigned char UInt8;
typedef struct {
	CFIndex location;
	CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
	CFRange range = {location, length};
	return range;
}

CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding,
                         UInt8 loss_byte, Boolean external_representation, UInt8 *buffer,
                         CFIndex buffer_size, CFIndex *used_size);

#ifdef __cplusplus
}
#endif

#endif
