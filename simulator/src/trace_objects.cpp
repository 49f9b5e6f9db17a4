/* How the trace shows the platform's objects: CoreFoundation objects as
 * #ID, CFSTR("text"), NULL or foreign; IOKit ones as svcN or connN. */
#include "sim_internal.h"

void sim_trace_object_after(const char *prefix, const void *handle)
{
	if (!sim_trace_line_wanted())
		return;
	sim_trace_add("%s", prefix);
	if (!handle)
		return sim_trace_add("NULL");
	sim_object *o = sim_object_at(handle);
	if (!o)
		return sim_trace_add("foreign");
	if (o->is_constant) {
		sim_trace_quoted("CFSTR(", o->bytes, o->length);
		return sim_trace_add(")");
	}
	sim_trace_add("#%u", o->id);
}

void sim_trace_object(const void *handle)
{
	sim_trace_object_after(" ", handle);
}

void sim_trace_io(unsigned value)
{
	int kind = 0;
	unsigned ordinal = 0;
	if (!sim_io_describe(value, &kind, &ordinal))
		return sim_trace_add(" %u", value);
	sim_trace_add(" %s%u", kind == SIM_IO_SERVICE ? "svc" : "conn", ordinal);
}
