#ifndef COMMON_QUOTED_TEXT_H
#define COMMON_QUOTED_TEXT_H

#include <stddef.h>

/* Bytes in double quotes, as the capture writes them into a profile and the
 * simulator's trace and messages show them, and as the profile reads them
 * back: \\ and \" for a backslash and a quote, printable ASCII as itself,
 * \xHH (lowercase) for every other byte. */

/* The most characters one byte takes. */
enum { QUOTED_BYTE_MAX = 4 };

/* Writes the quoted form of byte into text (no terminator) and returns how
 * many characters it took: 1 for a byte that stands for itself. */
size_t quoted_byte(unsigned char byte, char text[QUOTED_BYTE_MAX]);

#endif
