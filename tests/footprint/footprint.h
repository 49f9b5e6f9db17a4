// What the footprint checks share: the programs under test and a run of
// one of them on a simulated machine.
#ifndef FOOTPRINT_FOOTPRINT_H
#define FOOTPRINT_FOOTPRINT_H

#include <ostream>
#include <string>
#include <vector>

#include "machines.h"
#include "probe_run.h"

#ifndef FOOTPRINT_INSTRUMENTED_BUILD
#define FOOTPRINT_INSTRUMENTED_BUILD 0
#endif

// A sanitizer or coverage build brings its own runtime, allocator and
// start-up hooks on purpose; the linkage and heap checks hold the plain
// build and are skipped in such a one.
constexpr bool instrumented_build = FOOTPRINT_INSTRUMENTED_BUILD != 0;
constexpr const char *INSTRUMENTED_BUILD_NOTE =
	"instrumented build: its runtime adds libraries, hooks and heap calls by design";

struct program {
	const char *name;
	const char *path;
};

// hidthermal and keythermal, as built.
const std::vector<program> &programs();
const program &hidthermal();
const program &keythermal();

// How gtest names a case's parameters in its messages.
inline void PrintTo(const program &p, std::ostream *out)
{
	*out << p.name;
}

inline void PrintTo(const machine &m, std::ostream *out)
{
	*out << m.name;
}

// Runs `p` on machine `m`, with `settings` added to its environment.
probe_result run_on(const program &p, const machine &m, const std::vector<std::string> &settings);

// Names for parameterised cases: "hidthermal_default".
std::string case_name(const program &p, const machine &m);

#endif
