#ifndef THERMALCAPTURE_PROFILE_TEXT_H
#define THERMALCAPTURE_PROFILE_TEXT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* Values written in the machine profile's syntax, so that the simulator
 * reads back exactly the bytes and numbers given. */

/* Double-quoted (quoted_text.h). */
void profile_quoted(FILE *out, const char *bytes, size_t length);
/* Bare when the bytes allow it, else quoted. */
void profile_word(FILE *out, const char *bytes, size_t length);
/* The shortest decimal that reads back as the same double (see
 * shortest_decimal), with a decimal point or an exponent; nan, inf or -inf. */
void profile_number(FILE *out, double value);
/* Two lowercase hex digits a byte; "" for none. */
void profile_hex(FILE *out, const uint8_t *bytes, size_t length);

#endif
