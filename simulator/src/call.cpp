/* The frame of every simulated call: its start, its trace line, and for a
 * fallible call the count and the profile's fault rules, which decide
 * whether it fails. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "call.h"
#include "ledger.h"
#include "profile.h"
#include "run.h"
#include "trace.h"

namespace {

// Each simulated call opens a trace line here, may be counted and tested against the fault rules,
// then closes the line. The function name stored at the start is what the rules compare later, so
// sim_call_fails must follow sim_call_begin. When it returns 1 the line is already ended, and the
// caller returns without sim_call_end.
const char *current_function;
uint64_t fallible_count;
uint64_t rule_matches[SIM_MAX_FAULT_RULES]; /* calls each rule has looked at */

int argument_matches(const sim_text *wanted, const char *argument)
{
	// A rule without an argument accepts every call, even one that passes null; a rule with one
	// never matches null.
	if (!wanted->given)
		return 1;
	return argument && strlen(argument) == wanted->length &&
	       memcmp(sim_machine.pool + wanted->offset, argument, wanted->length) == 0;
}

} /* namespace */

void sim_calls_reset(void)
{
	fallible_count = 0;
	memset(rule_matches, 0, sizeof rule_matches);
}

uint64_t sim_fallible_calls(void)
{
	return fallible_count;
}

void sim_call_begin(const char *function)
{
	sim_ensure_started();
	current_function = function;
	sim_trace_begin(function);
}

sim_object *sim_call_begin_on(const char *function, const void *handle, int wanted_kind,
                              const char *role)
{
	sim_call_begin(function);
	sim_trace_object(handle);
	return sim_object_get(handle, wanted_kind, role);
}

int sim_call_fails(const char *argument, const char *result_format, ...)
{
	++fallible_count;
	int fails = 0;
	for (size_t i = 0; i < sim_machine.fault_rule_count; ++i) {
		const sim_fault_rule *rule = &sim_machine.fault_rules[i];
		if (rule->function && strcmp(rule->function, current_function) != 0)
			continue;
		if (!argument_matches(&rule->argument, argument))
			continue;
		// Counted per rule after both filters, and a hit does not leave the loop, so later rules
		// keep their own counts. With occurrence 3 the third match fails; with onward set, the
		// fourth and later ones fail too.
		uint64_t n = ++rule_matches[i];
		fails |= rule->occurrence == 0 || n == rule->occurrence ||
		         (rule->onward && n > rule->occurrence);
	}
	if (!fails)
		return 0;
	if (sim_trace_line_wanted()) {
		char result[64];
		va_list args;
		va_start(args, result_format);
		vsnprintf(result, sizeof result, result_format, args);
		va_end(args);
		sim_trace_add(" -> %s fault", result);
	}
	sim_trace_end();
	return 1;
}

void sim_call_end(void)
{
	sim_trace_end();
}

void sim_call_end_object(const void *handle)
{
	sim_trace_add(" ->");
	sim_trace_object(handle);
	sim_trace_end();
}
