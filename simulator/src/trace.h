/* The trace line of the call being made (trace.cpp): what a platform call
 * adds to it, and the faults it records. */
#ifndef THERMAL_SIM_TRACE_H
#define THERMAL_SIM_TRACE_H

#include <stddef.h>

#include <CoreFoundation/CoreFoundation.h>

void sim_trace_begin(const char *function);
/* Whether the line begun last is kept anywhere; describing it is wasted work if not. */
int sim_trace_line_wanted(void);
void sim_trace_add(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* Appends prefix, then the bytes quoted with the profile's escapes. */
void sim_trace_quoted(const char *prefix, const unsigned char *bytes, size_t length);
/* A C string quoted, or NULL. */
void sim_trace_string(const char *text);
void sim_trace_double(double value);
/* A string encoding: kCFStringEncodingUTF8 by name, any other in hex. */
void sim_trace_encoding(CFStringEncoding encoding);
void sim_trace_code(int code);
void sim_trace_fault(const char *format, ...) __attribute__((format(printf, 1, 2)));
void sim_trace_end(void);

#endif
