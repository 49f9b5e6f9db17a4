/* What leaves libthermal_sim: the platform's names and the in-process API
 * (sim.h), each marked SIM_EXPORT; everything else stays inside it, so a
 * process has exactly one machine, one ledger and one trace, whichever
 * program or test calls into it. The simulator calls the compiler's
 * __builtin_isnan, __builtin_isinf and __builtin_signbit, not <cmath>'s: an
 * unoptimised build emits those as weak functions of namespace std, which
 * is of default visibility, and so exports them. */
#ifndef THERMAL_SIM_EXPORT_H
#define THERMAL_SIM_EXPORT_H

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

#endif
