/* The machine's identity by name, as sysctlbyname gives it: the profile's
 * `mac` line, each string zero-terminated. */
#include <errno.h>
#include <string.h>

#include <sys/sysctl.h>

#include "call.h"
#include "export.h"
#include "profile.h"
#include "trace.h"

namespace {

const sim_text *identity(const char *name)
{
	static const struct {
		const char *name;
		const sim_text *text;
	} names[] = {
		{"hw.model", &sim_machine.mac_model},
		{"kern.osproductversion", &sim_machine.mac_version},
		{"kern.osversion", &sim_machine.mac_build},
	};
	for (const auto &n : names)
		if (strcmp(name, n.name) == 0)
			return n.text->given ? n.text : nullptr;
	return nullptr;
}

const char *error_name(int error)
{
	switch (error) {
	case ENOENT:
		return "ENOENT";
	case ENOMEM:
		return "ENOMEM";
	case EPERM:
		return "EPERM";
	}
	return "EINVAL";
}

} /* namespace */

/* Not fallible: a name the profile does not give is how a machine says no. */
SIM_EXPORT int sysctlbyname(const char *name, void *oldp, size_t *oldlenp, void *newp,
                            size_t newlen)
{
	int saved_errno = errno; /* a call that succeeds leaves it as it was */
	sim_call_begin("sysctlbyname");
	sim_trace_string(name);
	if (!oldp)
		sim_trace_add(" NULL");
	if (newp || newlen)
		sim_trace_add(" new %zu", newlen);
	if (!name)
		sim_trace_fault("name is NULL");
	if (!oldlenp)
		sim_trace_fault("length pointer is NULL");
	const sim_text *text = name ? identity(name) : nullptr;
	size_t needed = text ? text->length + 1 : 0;
	int error = 0;
	if (!name || !oldlenp)
		error = EINVAL;
	else if (newp || newlen)
		error = EPERM; /* the identity cannot be changed */
	else if (!text)
		error = ENOENT;
	else if (oldp && *oldlenp < needed)
		error = ENOMEM;
	/* A buffer too small gets nothing and the length 0 (kern_newsysctl.c);
	 * no buffer gets the size needed. */
	if (error == ENOMEM)
		*oldlenp = 0;
	if (!error && !oldp)
		*oldlenp = needed;
	if (error) {
		sim_trace_add(" -> -1 %s", error_name(error));
		if (error == ENOMEM)
			sim_trace_add(" %zu", needed);
	} else if (oldp) {
		memcpy(oldp, sim_machine.pool + text->offset, text->length);
		((char *)oldp)[text->length] = 0;
		*oldlenp = needed;
		sim_trace_quoted(" -> 0 ", sim_machine.pool + text->offset, text->length);
	} else {
		sim_trace_add(" -> 0 %zu", needed);
	}
	sim_call_end();
	errno = error ? error : saved_errno; /* last: writing the trace may set it */
	return error ? -1 : 0;
}
