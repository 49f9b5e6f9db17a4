/* The ledger of IOKit service objects and connections, numbered from
 * 0x3001 as the platform's ports are small numbers; a closed one stays
 * listed until the next reset, and the trace names it as svcN or connN. */
#include <stdlib.h>
#include <string.h>

#include "io_ledger.h"
#include "run.h"
#include "trace.h"

namespace {

// Service objects and connections share one growing array, and a handle is a fixed base plus the
// entry's position in it. sim_io_new appends an entry, sim_io_get checks a handle and traces a
// fault for a bad one, and sim_io_close only marks the entry, so later use of a closed handle is
// told apart from one that was never given out.
const unsigned IO_BASE = 0x3000;

struct io_entry {
	int kind;
	int open;
	unsigned ordinal;
};
io_entry *ios;
size_t io_count;
size_t io_capacity;
unsigned ordinals[3];
long live_ios;

} /* namespace */

void sim_io_reset(void)
{
	free(ios);
	ios = nullptr;
	io_count = io_capacity = 0;
	memset(ordinals, 0, sizeof ordinals);
	live_ios = 0;
}

unsigned sim_io_new(int kind)
{
	if (io_count == SIM_MAX_OBJECTS)
		return 0;
	if (io_count == io_capacity) {
		size_t wanted = io_capacity ? io_capacity * 2 : 16;
		io_entry *bigger = static_cast<io_entry *>(realloc(ios, wanted * sizeof *ios));
		if (!bigger)
			return 0;
		ios = bigger;
		io_capacity = wanted;
	}
	io_entry *e = &ios[io_count++];
	e->kind = kind;
	e->open = 1;
	// Each kind counts on its own, so the first connection is number 1 however many services came
	// before it.
	e->ordinal = ++ordinals[kind];
	++live_ios;
	return IO_BASE + static_cast<unsigned>(io_count);
}

static io_entry *io_decode(unsigned value)
{
	// With two entries, 0x3002 passes and gives ios[1], while 0x3003 is refused.
	if (value <= IO_BASE || value - IO_BASE > io_count)
		return nullptr;
	return &ios[value - IO_BASE - 1];
}

int sim_io_get(unsigned value, int kind, const char *role)
{
	io_entry *e = io_decode(value);
	const char *wanted = kind == SIM_IO_SERVICE ? "service object" : "connection";
	if (!e) {
		sim_trace_fault("%s is not a %s", role, wanted);
		return 0;
	}
	if (e->kind != kind) {
		sim_trace_fault("%s is not a %s", role, wanted);
		return 0;
	}
	if (!e->open) {
		sim_trace_fault("%s was already %s", role,
		                kind == SIM_IO_SERVICE ? "released" : "closed");
		return 0;
	}
	return 1;
}

void sim_io_close(unsigned value)
{
	io_entry *e = io_decode(value);
	// Closing a handle twice lowers the live count once.
	if (e && e->open) {
		e->open = 0;
		--live_ios;
	}
}

/* An IOKit object as svcN or connN, or a number not ours as itself. */
void sim_trace_io(unsigned value)
{
	io_entry *e = io_decode(value);
	if (!e)
		return sim_trace_add(" %u", value);
	sim_trace_add(" %s%u", e->kind == SIM_IO_SERVICE ? "svc" : "conn", e->ordinal);
}

long sim_io_live(void)
{
	return live_ios;
}
