/* The call trace: one line per platform call, kept in memory for in-process
 * tests and, when a trace file is named, written to it as it happens. */
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "../sim.h"
#include "export.h"
#include "number_text.h"
#include "quoted_text.h"
#include "run.h"
#include "trace.h"

namespace {

const size_t MAX_TRACE_BYTES = static_cast<size_t>(16) * 1024 * 1024;

struct buffer {
	char *text;
	size_t length;
	size_t capacity;
};

buffer trace_text; /* whole trace since the last reset */
buffer line;       /* line being built */
buffer pending_fault;
int trace_file = -1;
int trace_errno; /* why a write to the file failed, or 0 */
int keep_text;   /* someone in the process reads the text: sim_trace_text */
int line_wanted; /* the line being built goes to the text or the file */
int trace_truncated;
long fault_count;

void append(buffer *b, const char *text, size_t n)
{
	if (b->length + n + 1 > b->capacity) {
		size_t wanted = b->capacity ? b->capacity : 256;
		while (wanted < b->length + n + 1)
			wanted *= 2;
		char *bigger = static_cast<char *>(realloc(b->text, wanted));
		if (!bigger)
			return; /* out of memory: the text is cut short */
		b->text = bigger;
		b->capacity = wanted;
	}
	memcpy(b->text + b->length, text, n);
	b->length += n;
	b->text[b->length] = 0;
}

void append_v(buffer *b, const char *format, va_list args)
{
	char small[256];
	va_list copy;
	va_copy(copy, args);
	int n = vsnprintf(small, sizeof small, format, args);
	if (n < 0) {
		va_end(copy);
		return;
	}
	if (static_cast<size_t>(n) < sizeof small) {
		append(b, small, static_cast<size_t>(n));
	} else {
		char *big = static_cast<char *>(malloc(static_cast<size_t>(n) + 1));
		if (big) {
			vsnprintf(big, static_cast<size_t>(n) + 1, format, copy);
			append(b, big, static_cast<size_t>(n));
			free(big);
		}
	}
	va_end(copy);
}

void emit(const char *text, size_t n)
{
	if (!keep_text) {
		/* nothing to keep */
	} else if (trace_text.length + n <= MAX_TRACE_BYTES) {
		append(&trace_text, text, n);
	} else if (!trace_truncated) {
		trace_truncated = 1;
		static const char note[] = "trace-truncated\n";
		append(&trace_text, note, sizeof note - 1);
	}
	if (trace_file >= 0 && trace_errno == 0 && !sim_write_all(trace_file, text, n))
		trace_errno = errno != 0 ? errno : EIO;
}

} /* namespace */

bool sim_write_all(int fd, const char *text, size_t n)
{
	while (n) {
		ssize_t written = write(fd, text, n);
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0)
			return false;
		if (written == 0) {
			errno = EIO;
			return false;
		}
		text += written;
		n -= static_cast<size_t>(written);
	}
	return true;
}

void sim_trace_reset(void)
{
	free(trace_text.text);
	memset(&trace_text, 0, sizeof trace_text);
	line.length = 0;
	pending_fault.length = 0;
	trace_truncated = 0;
	fault_count = 0;
	if (trace_file >= 0) {
		if (ftruncate(trace_file, 0) != 0) { /* the file keeps its old text */
		}
		lseek(trace_file, 0, SEEK_SET);
	}
}

/* The file never takes descriptor 0, 1 or 2: with one of them closed at
 * start the program would write its own output into the trace. */
int sim_trace_open_file(const char *path)
{
	trace_file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (trace_file >= 0 && trace_file <= 2) {
		int above = fcntl(trace_file, F_DUPFD_CLOEXEC, 3);
		int saved_errno = errno;
		close(trace_file);
		trace_file = above;
		errno = saved_errno;
	}
	return trace_file < 0 ? errno : 0;
}

int sim_trace_file_error(void)
{
	return trace_errno;
}

void sim_trace_keep_text(void)
{
	keep_text = 1;
}

int sim_trace_line_wanted(void)
{
	return line_wanted;
}

/* A line nobody will see is not formatted: the trace is the simulator's
 * most expensive part, and a program run without a trace file reads none. */
void sim_trace_begin(const char *function)
{
	line.length = 0;
	pending_fault.length = 0;
	line_wanted = keep_text || trace_file >= 0;
	if (!line_wanted)
		return;
	append(&line, function, strlen(function));
}

void sim_trace_add(const char *format, ...)
{
	if (!line_wanted)
		return;
	va_list args;
	va_start(args, format);
	append_v(&line, format, args);
	va_end(args);
}

/* Quoted as a profile writes it, so that a trace line reads back. */
void sim_trace_quoted(const char *prefix, const unsigned char *bytes, size_t length)
{
	if (!line_wanted)
		return;
	append(&line, prefix, strlen(prefix));
	append(&line, "\"", 1);
	for (size_t i = 0; i < length; ++i) {
		char text[QUOTED_BYTE_MAX];
		size_t n = quoted_byte(bytes[i], text);
		append(&line, text, n);
	}
	append(&line, "\"", 1);
}

void sim_trace_double(double value)
{
	if (!line_wanted)
		return;
	char text[40];
	shortest_decimal(value, text, sizeof text);
	sim_trace_add(" %s", text);
}

void sim_trace_string(const char *text)
{
	if (text)
		sim_trace_quoted(" ", reinterpret_cast<const unsigned char *>(text), strlen(text));
	else
		sim_trace_add(" NULL");
}

void sim_trace_encoding(CFStringEncoding encoding)
{
	if (encoding == kCFStringEncodingUTF8)
		sim_trace_add(" kCFStringEncodingUTF8");
	else
		sim_trace_add(" 0x%x", static_cast<unsigned>(encoding));
}

void sim_trace_code(int code)
{
	if (!line_wanted)
		return;
	if (code == 0)
		sim_trace_add(" 0");
	else
		sim_trace_add(" 0x%08x", static_cast<unsigned>(code));
}

void sim_trace_fault(const char *format, ...)
{
	++fault_count;
	if (!line_wanted)
		return;
	append(&pending_fault, pending_fault.length ? "; " : " FAULT ",
	       pending_fault.length ? 2 : 7);
	va_list args;
	va_start(args, format);
	append_v(&pending_fault, format, args);
	va_end(args);
}

void sim_trace_end(void)
{
	if (!line_wanted)
		return;
	if (pending_fault.length)
		append(&line, pending_fault.text, pending_fault.length);
	append(&line, "\n", 1);
	emit(line.text, line.length);
	line.length = 0;
	pending_fault.length = 0;
}

void sim_trace_raw_line(const char *text)
{
	emit(text, strlen(text));
	emit("\n", 1);
}

SIM_EXPORT const char *sim_trace_text(void)
{
	return trace_text.text ? trace_text.text : "";
}
SIM_EXPORT size_t sim_trace_length(void)
{
	return trace_text.length;
}
SIM_EXPORT long sim_fault_count(void)
{
	return fault_count;
}
