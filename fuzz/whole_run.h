/* One whole program run in process on a generated machine, and the check of
 * what it left against a model's expectation. */
#ifndef FUZZ_WHOLE_RUN_H
#define FUZZ_WHOLE_RUN_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "in_process.h"

/* Loads the machine the profile describes and runs one pass of run on it;
 * returns everything the pass printed. A profile the simulator refuses is a
 * fault of the generator. */
inline std::string run_on_machine(const std::string &profile, void (*run)(FILE *out))
{
	std::string error = load_machine(profile);
	if (!error.empty()) {
		fprintf(stderr, "the generated profile was refused: %s\n%s", error.c_str(),
		        profile.c_str());
		abort();
	}
	char *out = nullptr;
	size_t out_size = 0;
	FILE *stream = open_memstream(&out, &out_size);
	if (stream == nullptr)
		abort();
	run(stream);
	fclose(stream);
	std::string got(out, out_size);
	free(out);
	return got;
}

/* The run must print exactly the expected line, pass the output grammar
 * (grammar_fault null), make no caller fault, leave nothing held, and make
 * exactly the expected number of fallible calls: none that the rules do not
 * ask for, none left out. Otherwise aborts with the evidence. */
inline void check_run(const std::string &profile, const std::string &got, const char *grammar_fault,
                      const std::string &expected, unsigned long expected_calls)
{
	const unsigned long long fallible = sim_fallible_count();
	const long live = sim_live_count();
	const long faults = sim_fault_count();
	if (grammar_fault == nullptr && got == expected && live == 0 && faults == 0 &&
	    fallible == expected_calls)
		return;
	/* The trace first: the summary should end the log. */
	fprintf(stderr, "trace:\n%s\n", sim_trace_text());
	fprintf(stderr,
	        "profile:\n%s\ngot:      %sexpected: %sgrammar: %s\nlive %ld, caller faults %ld, "
	        "fallible calls %llu (expected %lu)\n",
	        profile.c_str(), got.c_str(), expected.c_str(),
	        grammar_fault != nullptr ? grammar_fault : "ok", live, faults, fallible,
	        expected_calls);
	abort();
}

#endif
