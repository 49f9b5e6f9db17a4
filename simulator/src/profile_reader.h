#ifndef SIMULATOR_PROFILE_READER_H
#define SIMULATOR_PROFILE_READER_H

/* Private to the profile reader's files: profile_tokens.cpp splits a line
 * into fields, reads numbers and keeps values; profile_mac_rules.cpp holds
 * what a Mac can report; profile_faults.cpp reads the fault lines;
 * profile_directives.cpp reads the rest and the whole text
 * (sim_profile_parse). */
#include <stddef.h>
#include <stdint.h>

#include "profile.h"

namespace profile_reader {

const size_t MAX_FIELDS = 16;

struct field {
	const unsigned char *name;
	size_t name_length;
	int has_value;
	int quoted;
	unsigned char *value; /* unescaped, in the parser's scratch buffer */
	size_t value_length;
};

struct parser {
	const char *file;
	size_t line;
	char *error;
	size_t error_size;
	int failed;
	sim_profile *profile;
	unsigned char *scratch; /* unescaped values of the current line */
	size_t scratch_used;
	field fields[MAX_FIELDS];
	size_t field_count;
	int smc_service_given;
	int services_given;
	int mac_given;
};

/* Stops the read: the first failure's message, with the file and line, goes
 * into the parser's error buffer. Returns 0. */
int fail(parser *p, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* Splits one line into fields. The first field is the directive word. */
int split_line(parser *p, const unsigned char *s, size_t n);
int hex_digit(unsigned char c);
/* Appends byte c to text as a profile writes it (quoted_text.h); false,
 * appending nothing, unless the longest form of a byte and a terminator
 * fit in size. */
bool append_shown(char *text, size_t size, size_t *used, unsigned char c);

/* A value as a profile would write it, for a message; cut at 79 bytes. */
struct shown_text {
	char text[80];
};
shown_text shown(const field *f);

int name_is(const field *f, const char *name);
int value_is(const field *f, const char *text);
/* Decimal or 0x-hex, no sign, from low to limit. */
int parse_number(parser *p, const field *f, uint64_t low, uint64_t limit, uint64_t *out);
/* Every field after the directive is one of allowed, has a value, and is
 * given once. */
int check_fields(parser *p, const char *directive, const char *const *allowed);
/* The field of that name after the directive, or nullptr. */
const field *find(const parser *p, const char *name);

/* Makes room for `needed` items in *array, doubling its capacity; false when
 * memory runs out, leaving the array as it was. */
int grow(void **array, size_t *capacity, size_t needed, size_t item_size);
/* Keeps a field's value (zero-terminated) in the profile's pool. */
int keep_text(parser *p, const field *f, sim_text *text);

/* A temperature a Mac can report, into service. */
int parse_temperature(parser *p, const field *f, sim_hid_service *service);
/* A Product name as a Mac can give it. */
int check_product_name(parser *p, const field *f);

int parse_fault(parser *p);

} /* namespace profile_reader */

#endif
