/* The profile's words: a line split into fields, with quoted values and
 * their escapes, numbers, the messages that stop a read, and the pool
 * that keeps the values a profile holds. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile_reader.h"
#include "quoted_text.h"

namespace profile_reader {

int fail(parser *p, const char *format, ...)
{
	// Callers return fail() straight up the chain, so a second report on the way out must not
	// overwrite the message nearest the cause.
	if (p->failed)
		return 0;
	p->failed = 1;
	int used = snprintf(p->error, p->error_size, "profile %s:%zu: ", p->file, p->line);
	// snprintf returns the length it wanted, not what it wrote. If the prefix alone fills the
	// buffer, the message is skipped, since the subtraction below would wrap to a huge size.
	if (used >= 0 && static_cast<size_t>(used) < p->error_size) {
		va_list args;
		va_start(args, format);
		vsnprintf(p->error + used, p->error_size - static_cast<size_t>(used), format, args);
		va_end(args);
	}
	return 0;
}

static int is_blank(unsigned char c)
{
	return c == ' ' || c == '\t' || c == '\r';
}

int hex_digit(unsigned char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

bool append_shown(char *text, size_t size, size_t *used, unsigned char c)
{
	if (*used + QUOTED_BYTE_MAX + 1 > size)
		return false;
	*used += quoted_byte(c, text + *used);
	return true;
}

// Returned by value, so shown(f).text used as an argument to fail() lives until that call is done;
// a pointer to it must not be kept longer.
shown_text shown(const field *f)
{
	shown_text shown = shown_text();
	size_t out = 0;
	for (size_t i = 0; i < f->value_length; ++i)
		if (!append_shown(shown.text, sizeof shown.text - 1, &out, f->value[i]))
			break;
	shown.text[out] = 0;
	return shown;
}

int name_is(const field *f, const char *name)
{
	size_t n = strlen(name);
	return f->name_length == n && memcmp(f->name, name, n) == 0;
}

// Compares by length because a value has no terminator and may hold zero bytes from \x00. Quoting
// makes no difference: none and "none" both match.
int value_is(const field *f, const char *text)
{
	size_t n = strlen(text);
	return f->value_length == n && memcmp(f->value, text, n) == 0;
}

// Names point into s and values into the scratch buffer, so the fields hold only while the line
// does and until the next split. Scratch space is not checked here: it must hold at least n bytes,
// which is enough because an escape only shrinks. A blank or comment line succeeds with no fields.
int split_line(parser *p, const unsigned char *s, size_t n)
{
	size_t i = 0;
	p->field_count = 0;
	p->scratch_used = 0;
	for (;;) {
		while (i < n && is_blank(s[i]))
			++i;
		if (i == n || s[i] == '#')
			return 1;
		if (p->field_count == MAX_FIELDS)
			return fail(p, "too many fields");
		field *f = &p->fields[p->field_count++];
		f->name = s + i;
		while (i < n && !is_blank(s[i]) && s[i] != '#' && s[i] != '=' && s[i] != '"')
			++i;
		f->name_length = static_cast<size_t>(s + i - f->name);
		f->has_value = 0;
		f->quoted = 0;
		f->value = p->scratch + p->scratch_used;
		f->value_length = 0;
		if (i < n && s[i] == '"')
			return fail(p, "quote inside a field name");
		if (f->name_length == 0)
			return fail(p, "field without a name");
		if (i == n || s[i] != '=')
			continue;
		++i;
		f->has_value = 1;
		unsigned char *out = f->value;
		if (i < n && s[i] == '"') {
			++i;
			f->quoted = 1;
			for (;;) {
				if (i == n)
					return fail(p, "unterminated quoted value");
				unsigned char c = s[i++];
				if (c == '"')
					break;
				if (c != '\\') {
					*out++ = c;
					continue;
				}
				if (i == n)
					return fail(p, "unterminated quoted value");
				c = s[i++];
				if (c == '\\' || c == '"') {
					*out++ = c;
				} else if (c == 'x') {
					// Each digit is bounds-checked before it is read, and a missing one counts as
					// a bad one. \x41 gives 4 * 16 + 1 = 65, the letter A.
					int high = i < n ? hex_digit(s[i]) : -1;
					int low = i + 1 < n ? hex_digit(s[i + 1]) : -1;
					if (high < 0 || low < 0)
						return fail(p, "\\x needs two hex digits");
					*out++ = static_cast<unsigned char>(high * 16 + low);
					i += 2;
				} else {
					return fail(
						p,
						"unknown escape \\%c (only \\\\, \\\" and \\xHH)",
						c >= 0x20 && c < 0x7f ? c : '?');
				}
			}
			// Without this, a="b"c would be read as two fields.
			if (i < n && !is_blank(s[i]) && s[i] != '#')
				return fail(p, "text after a closing quote");
		} else {
			while (i < n && !is_blank(s[i]) && s[i] != '#') {
				if (s[i] == '"')
					return fail(p, "quote inside a bare value");
				*out++ = s[i++];
			}
			// An empty value has to be written as "", which the quoted branch accepts.
			if (out == f->value)
				return fail(p, "empty value for %.*s",
				            static_cast<int>(f->name_length),
				            reinterpret_cast<const char *>(f->name));
		}
		f->value_length = static_cast<size_t>(out - f->value);
		p->scratch_used += f->value_length;
	}
}

int parse_number(parser *p, const field *f, uint64_t low, uint64_t limit, uint64_t *out)
{
	const unsigned char *s = f->value;
	size_t n = f->value_length, i = 0;
	unsigned base = 10;
	// A lone 0x stays decimal and fails at the x, so only an empty value reaches the i == n test.
	if (n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		base = 16;
		i = 2;
	}
	uint64_t value = 0;
	if (i == n)
		goto bad;
	for (; i < n; ++i) {
		int d = hex_digit(s[i]);
		if (d < 0 || static_cast<unsigned>(d) >= base)
			goto bad;
		// Tested before multiplying, so value never passes limit or overflows; the first half
		// keeps limit - d from wrapping. With limit 255 and value 25, a digit 5 passes (250 / 10 =
		// 25) and a 6 does not (249 / 10 = 24).
		if (static_cast<uint64_t>(d) > limit ||
		    value > (limit - static_cast<uint64_t>(d)) / base)
			goto range;
		value = value * base + static_cast<uint64_t>(d);
	}
	if (value < low)
		goto range;
	*out = value;
	return 1;
bad:
	return fail(p, "bad number \"%s\" for %.*s", shown(f).text,
	            static_cast<int>(f->name_length), reinterpret_cast<const char *>(f->name));
range:
	return fail(p, "%.*s must be %llu to %llu", static_cast<int>(f->name_length),
	            reinterpret_cast<const char *>(f->name), static_cast<unsigned long long>(low),
	            static_cast<unsigned long long>(limit));
}

// The allowed list must end with a null pointer.
int check_fields(parser *p, const char *directive, const char *const *allowed)
{
	for (size_t i = 1; i < p->field_count; ++i) {
		const field *f = &p->fields[i];
		int known = 0;
		for (const char *const *a = allowed; *a; ++a)
			known |= name_is(f, *a);
		if (!known)
			return fail(p, "unknown field \"%.*s\" for %s",
			            static_cast<int>(f->name_length),
			            reinterpret_cast<const char *>(f->name), directive);
		if (!f->has_value)
			return fail(p, "field %.*s needs a value", static_cast<int>(f->name_length),
			            reinterpret_cast<const char *>(f->name));
		for (size_t j = 1; j < i; ++j)
			if (p->fields[j].name_length == f->name_length &&
			    memcmp(p->fields[j].name, f->name, f->name_length) == 0)
				return fail(p, "field %.*s given twice",
				            static_cast<int>(f->name_length),
				            reinterpret_cast<const char *>(f->name));
	}
	return 1;
}

const field *find(const parser *p, const char *name)
{
	for (size_t i = 1; i < p->field_count; ++i)
		if (name_is(&p->fields[i], name))
			return &p->fields[i];
	return nullptr;
}

int grow(void **array, size_t *capacity, size_t needed, size_t item_size)
{
	if (needed <= *capacity)
		return 1;
	// Capacity counts items, not bytes: from 0, a need of 40 goes 16, 32, 64.
	size_t wanted = *capacity ? *capacity * 2 : 16;
	while (wanted < needed)
		wanted *= 2;
	void *bigger = realloc(*array, wanted * item_size);
	if (!bigger)
		return 0;
	*array = bigger;
	*capacity = wanted;
	return 1;
}

// Growing can move the pool, so a text is kept as an offset, and pointers into the pool go stale
// here.
int keep_text(parser *p, const field *f, sim_text *text)
{
	sim_profile *m = p->profile;
	void *pool = m->pool;
	if (!grow(&pool, &m->pool_capacity, m->pool_length + f->value_length + 1, 1))
		return fail(p, "out of memory");
	m->pool = static_cast<unsigned char *>(pool);
	text->offset = m->pool_length;
	text->length = f->value_length;
	text->given = 1;
	if (f->value_length)
		memcpy(m->pool + m->pool_length, f->value, f->value_length);
	m->pool_length += f->value_length;
	// The terminator counts in the pool's length but not the text's: "ab" kept at 10 has length 2
	// and leaves the pool at 13.
	m->pool[m->pool_length++] = 0;
	return 1;
}

} /* namespace profile_reader */
