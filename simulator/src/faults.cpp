// Fault injection: every fallible platform call is numbered in run order,
// and the profile's fault lines decide which of them fail.
#include <string.h>

#include "sim_internal.h"

namespace {
uint64_t fallible_count;
unsigned number_creates;
}  // namespace

void sim_faults_reset(void) {
    fallible_count = 0;
    number_creates = 0;
}

int sim_fallible(int named, const char *dlsym_name) {
    const sim_profile *m = &sim_machine;
    // Numbers start at 1 after a reset, which lets a fault_from of 0 mean none; a value of 5 fails
    // the fifth call and all later ones.
    uint64_t n = ++fallible_count;
    int fails = m->fault_from && n >= m->fault_from;
    for (size_t i = 0; i < m->fault_call_count; ++i) fails |= m->fault_calls[i] == n;
    // The cases only OR into the result, so a named fault can add a failure but never cancel one
    // chosen by number.
    switch (named) {
    case SIM_FALLIBLE_DLOPEN: fails |= m->fault_dlopen; break;
    case SIM_FALLIBLE_CLIENT: fails |= m->fault_client; break;
    case SIM_FALLIBLE_DICTIONARY: fails |= m->fault_dictionary; break;
    case SIM_FALLIBLE_SERVICES: fails |= m->fault_services; break;
    case SIM_FALLIBLE_NUMBER:
        ++number_creates;
        // Only the first two number creations since the reset have a flag of their own; the test
        // keeps the index at 0 or 1.
        if (number_creates <= 2) fails |= m->fault_number[number_creates - 1];
        break;
    case SIM_FALLIBLE_DLSYM:
        if (!dlsym_name) break;
        for (size_t i = 0; i < m->dlsym_fault_count; ++i)
            fails |= strlen(dlsym_name) == m->dlsym_fault_length[i] &&
                     memcmp(m->pool + m->dlsym_fault_offset[i], dlsym_name,
                            m->dlsym_fault_length[i]) == 0;
        break;
    }
    return fails;
}

uint64_t sim_fallible_calls(void) { return fallible_count; }
