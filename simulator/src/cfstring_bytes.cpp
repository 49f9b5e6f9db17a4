/* Simulated CoreFoundation: a string's length and its UTF-8 bytes in pieces.
 *
 * A simulated string holds its UTF-8 form. Its characters are the
 * well-formed UTF-8 sequences in it, one UTF-16 unit each, or two for a
 * sequence of four bytes, as the platform counts a string's length; a byte
 * that starts no well-formed sequence would be a character of its own, one
 * unit, whose UTF-8 form is that byte, but the profile reader refuses such
 * a name, as no Mac gives one. */
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "call.h"
#include "export.h"
#include "ledger.h"
#include "profile.h"
#include "trace.h"

namespace {

CFIndex units_of(size_t size)
{
	return size == 4 ? 2 : 1;
}

CFIndex string_units(const sim_object *o)
{
	CFIndex units = 0;
	for (size_t at = 0; at < o->length;) {
		size_t size = sim_utf8_character_size(o->bytes + at, o->length - at);
		units += units_of(size);
		at += size;
	}
	return units;
}

/* The byte offset of unit `unit`; false when it falls inside a character. */
bool byte_offset(const sim_object *o, CFIndex unit, size_t *offset)
{
	size_t at = 0;
	CFIndex units = 0;
	while (units < unit && at < o->length) {
		size_t size = sim_utf8_character_size(o->bytes + at, o->length - at);
		units += units_of(size);
		at += size;
	}
	*offset = at;
	return units == unit;
}

/* Whether the arguments of a CFStringGetBytes call can be served; records
 * the caller's faults. `o` is the string, or null. */
bool bytes_call_valid(const sim_object *o, CFRange range, Boolean external, const UInt8 *buffer,
                      CFIndex buffer_size, size_t *start, size_t *end)
{
	if (!o)
		return false;
	CFIndex units = string_units(o);
	if (range.location < 0 || range.length < 0 || range.location > units ||
	    range.length > units - range.location) {
		sim_trace_fault("range %ld+%ld is outside the string's %ld units", range.location,
		                range.length, units);
		return false;
	}
	if (!byte_offset(o, range.location, start) ||
	    !byte_offset(o, range.location + range.length, end)) {
		sim_trace_fault("a range that splits a character is not simulated");
		return false;
	}
	if (external) {
		sim_trace_fault("an external representation is not simulated");
		return false;
	}
	if (buffer && buffer_size < 0) {
		sim_trace_fault("buffer size %ld is negative", buffer_size);
		return false;
	}
	return true;
}

} /* namespace */

SIM_EXPORT CFIndex CFStringGetLength(CFStringRef string)
{
	sim_object *o = sim_call_begin_on("CFStringGetLength", string, SIM_STRING, "string");
	CFIndex units = o ? string_units(o) : 0;
	sim_trace_add(" -> %ld", units);
	sim_call_end();
	return units;
}

/* Converts the whole characters of the range, in order, that fit in the
 * buffer, writing no terminator; with no buffer, counts the bytes the whole
 * range needs. Returns the units converted and sets *used_size to the bytes. */
SIM_EXPORT CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding,
                                    UInt8 loss_byte, Boolean external_representation, UInt8 *buffer,
                                    CFIndex buffer_size, CFIndex *used_size)
{
	sim_object *o = sim_call_begin_on("CFStringGetBytes", string, SIM_STRING, "string");
	sim_trace_add(" %ld+%ld", range.location, range.length);
	sim_trace_encoding(encoding);
	sim_trace_add(" %u %s", loss_byte, external_representation ? "true" : "false");
	if (buffer)
		sim_trace_add(" %ld", buffer_size);
	else
		sim_trace_add(" NULL");
	size_t start = 0, end = 0;
	bool valid = bytes_call_valid(o, range, external_representation, buffer, buffer_size,
	                              &start, &end);
	if (sim_call_fails(nullptr, "0 0")) {
		if (used_size)
			*used_size = 0;
		return 0;
	}
	CFIndex converted = 0;
	size_t written = 0;
	if (valid && encoding == kCFStringEncodingUTF8) {
		for (size_t at = start; at < end;) {
			size_t size = sim_utf8_character_size(o->bytes + at, end - at);
			if (buffer && written + size > (size_t)buffer_size)
				break;
			converted += units_of(size);
			written += size;
			at += size;
		}
		if (buffer && written)
			memcpy(buffer, o->bytes + start, written);
	}
	if (used_size)
		*used_size = (CFIndex)written;
	sim_trace_add(" -> %ld %zu", converted, written);
	if (buffer && written)
		sim_trace_quoted(" ", o->bytes + start, written);
	sim_call_end();
	return converted;
}
