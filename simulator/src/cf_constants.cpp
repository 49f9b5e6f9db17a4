/* The CFSTR constants: strings that outlive resets, since a program may
 * keep one across runs, and that are never released. */
#include <stdlib.h>
#include <string.h>

#include "sim_internal.h"

namespace {

// The table is allocated once at this full size and never grows, so pointers to its entries stay
// valid.
const unsigned MAX_CONSTANTS = 4096;

sim_object *constants; /* constants[id - 1] */
unsigned constant_count;

} /* namespace */

sim_object *sim_constant_at(unsigned id)
{
	if (id == 0 || id > constant_count)
		return nullptr;
	return &constants[id - 1];
}

SIM_EXPORT CFStringRef sim_cf_constant_string(const char *text)
{
	// A null text counts as length 0 and so shares the constant of "".
	size_t n = text ? strlen(text) : 0;
	for (unsigned i = 0; i < constant_count; ++i)
		if (constants[i].length == n &&
		    (n == 0 || memcmp(constants[i].bytes, text, n) == 0))
			return (CFStringRef)sim_object_handle(&constants[i]);
	if (!constants)
		constants = (sim_object *)calloc(MAX_CONSTANTS, sizeof *constants);
	unsigned char *copy = (unsigned char *)malloc(n + 1);
	// Nothing has been entered yet, so a failure leaves the table as it was; free accepts a null
	// copy.
	if (!constants || !copy || constant_count == MAX_CONSTANTS) {
		free(copy);
		return nullptr;
	}
	if (n)
		memcpy(copy, text, n);
	copy[n] = 0;
	sim_object *o = &constants[constant_count++];
	o->kind = SIM_STRING;
	o->is_constant = 1;
	o->refs = 1;
	// The count is already incremented: the first constant, at index 0, gets id 1, which
	// sim_constant_at maps back.
	o->id = constant_count;
	o->bytes = copy;
	o->length = n;
	return (CFStringRef)sim_object_handle(o);
}
