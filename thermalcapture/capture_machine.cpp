/* The machine's identity: the Mac model and the macOS version and build,
 * as comments and as the profile's mac line. */
#include <errno.h>
#include <string.h>
#include <sys/sysctl.h>

#include "capture.h"
#include "profile_text.h"

/* The longest identity string kept is one byte less. */
enum { IDENTITY_SIZE = 256 };

struct identity_field {
	const char *sysctl_name;
	const char *profile_field;
	const char *label;
};

static const identity_field IDENTITY[] = {
	{"hw.model", "model", "Mac model"},
	{"kern.osproductversion", "version", "macOS version"},
	{"kern.osversion", "build", "macOS build"},
};
enum { IDENTITY_COUNT = sizeof IDENTITY / sizeof IDENTITY[0] };

/* The string the name gives, or the errno of the failure. */
static int read_identity(const char *name, char *value, size_t *length)
{
	size_t size = IDENTITY_SIZE;
	if (sysctlbyname(name, value, &size, nullptr, 0) != 0)
		return errno;
	/* The size counts the terminator; a profile value ends at a zero byte. */
	*length = strnlen(value, size);
	return 0;
}

void capture_machine(FILE *out)
{
	char values[IDENTITY_COUNT][IDENTITY_SIZE];
	size_t lengths[IDENTITY_COUNT] = {};
	bool known[IDENTITY_COUNT];
	bool any = false;
	for (int i = 0; i < IDENTITY_COUNT; i++) {
		int error = read_identity(IDENTITY[i].sysctl_name, values[i], &lengths[i]);
		known[i] = error == 0;
		any = any || known[i];
		fprintf(out, "# %s: ", IDENTITY[i].label);
		if (known[i])
			profile_quoted(out, values[i], lengths[i]);
		else if (error == ENOMEM)
			fprintf(out, "unknown (%s is longer than %d bytes)",
			        IDENTITY[i].sysctl_name, IDENTITY_SIZE - 1);
		else if (error == ENOENT)
			fprintf(out, "unknown (this machine has no %s)", IDENTITY[i].sysctl_name);
		else
			fprintf(out, "unknown (%s could not be read, error %d)",
			        IDENTITY[i].sysctl_name, error);
		fputs("\n", out);
	}
	if (!any)
		return;
	fputs("mac", out);
	for (int i = 0; i < IDENTITY_COUNT; i++) {
		if (!known[i])
			continue;
		fprintf(out, " %s=", IDENTITY[i].profile_field);
		profile_quoted(out, values[i], lengths[i]);
	}
	fputs("\n", out);
}
