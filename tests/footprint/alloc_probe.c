/* Preloaded into a probe run: counts every heap call by the address it
 * returns to, and at exit writes one line per call site, saying which
 * loaded object the site lies in. The check reads that file and fails on
 * any site inside the executable itself, which holds the programs' own
 * code; the platform's libraries and the C library may allocate freely.
 *
 * No allocation happens here: the table is static, the real allocator is
 * glibc's own entry points, and the report is written with write(2). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *pointer, size_t size);
extern void __libc_free(void *pointer);
extern void *__libc_memalign(size_t alignment, size_t size);
extern void *__libc_valloc(size_t size);
extern void *__libc_pvalloc(size_t size);

enum { MAX_SITES = 4096 };

struct site {
	const char *function;
	uintptr_t address;
	unsigned long calls;
};

static struct site sites[MAX_SITES];
static unsigned site_count;
static unsigned long lost_calls; /* calls from sites past the table's end */

static void record(const char *function, void *return_address)
{
	uintptr_t address = (uintptr_t)return_address;
	for (unsigned i = 0; i < site_count; i++) {
		if (sites[i].address == address && sites[i].function == function) {
			sites[i].calls++;
			return;
		}
	}
	if (site_count == MAX_SITES) {
		lost_calls++;
		return;
	}
	sites[site_count].function = function;
	sites[site_count].address = address;
	sites[site_count].calls = 1;
	site_count++;
}

#define CALLER __builtin_extract_return_addr(__builtin_return_address(0))

void *malloc(size_t size)
{
	record("malloc", CALLER);
	return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
	record("calloc", CALLER);
	return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
	record("realloc", CALLER);
	return __libc_realloc(pointer, size);
}

void *reallocarray(void *pointer, size_t count, size_t size)
{
	record("reallocarray", CALLER);
	if (size != 0 && count > SIZE_MAX / size) {
		errno = ENOMEM;
		return NULL;
	}
	return __libc_realloc(pointer, count * size);
}

void free(void *pointer)
{
	record("free", CALLER);
	__libc_free(pointer);
}

void *memalign(size_t alignment, size_t size)
{
	record("memalign", CALLER);
	return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
	record("aligned_alloc", CALLER);
	return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
	record("posix_memalign", CALLER);
	if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
		return EINVAL;
	void *pointer = __libc_memalign(alignment, size);
	if (pointer == NULL)
		return ENOMEM;
	*out = pointer;
	return 0;
}

void *valloc(size_t size)
{
	record("valloc", CALLER);
	return __libc_valloc(size);
}

void *pvalloc(size_t size)
{
	record("pvalloc", CALLER);
	return __libc_pvalloc(size);
}

/* ---- the report, at exit ------------------------------------------------ */

struct lookup {
	uintptr_t address;
	const char *name; /* "" for the executable */
	uintptr_t base;
	int found;
};

static int find_object(struct dl_phdr_info *info, size_t size, void *data)
{
	(void)size;
	struct lookup *lookup = data;
	for (unsigned i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr) *segment = &info->dlpi_phdr[i];
		if (segment->p_type != PT_LOAD)
			continue;
		uintptr_t start = info->dlpi_addr + segment->p_vaddr;
		if (lookup->address >= start && lookup->address < start + segment->p_memsz) {
			lookup->name = info->dlpi_name;
			lookup->base = info->dlpi_addr;
			lookup->found = 1;
			return 1;
		}
	}
	return 0;
}

static void write_all(int fd, const char *text, size_t length)
{
	while (length > 0) {
		ssize_t written = write(fd, text, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		text += written;
		length -= (size_t)written;
	}
}

/* Lines: "site FUNCTION CALLS own|library|unknown OFFSET OBJECT [SYMBOL]",
 * then "lost N" and "end". OFFSET is relative to the object's load base,
 * as addr2line wants it for a position-independent executable. */
__attribute__((destructor)) static void write_report(void)
{
	const char *path = getenv("FOOTPRINT_ALLOC_REPORT");
	if (path == NULL || *path == '\0')
		return;
	int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	char line[1024];
	for (unsigned i = 0; i < site_count; i++) {
		/* The call instruction lies just before the return address. */
		struct lookup lookup = {sites[i].address - 1, "", 0, 0};
		dl_iterate_phdr(find_object, &lookup);
		const char *kind = !lookup.found ? "unknown" : lookup.name[0] == '\0' ? "own" : "library";
		Dl_info info;
		const char *symbol = "?";
		if (dladdr((void *)(sites[i].address - 1), &info) != 0 && info.dli_sname != NULL)
			symbol = info.dli_sname;
		int n = snprintf(line, sizeof line, "site %s %lu %s 0x%lx %s %s\n", sites[i].function,
		                 sites[i].calls, kind, (unsigned long)(sites[i].address - lookup.base),
		                 lookup.name[0] != '\0' ? lookup.name : "(executable)", symbol);
		if (n > 0)
			write_all(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
	}
	int n = snprintf(line, sizeof line, "lost %lu\nend\n", lost_calls);
	if (n > 0)
		write_all(fd, line, (size_t)n);
	close(fd);
}
