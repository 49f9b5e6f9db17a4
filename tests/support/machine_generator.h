/* Simulated machines made from a seed, for the capture's round trip: odd
 * and long names, boundary temperatures, every SMC reply shape and every
 * fault that names a call. */
#ifndef TESTS_SUPPORT_MACHINE_GENERATOR_H
#define TESTS_SUPPORT_MACHINE_GENERATOR_H

#include <stdint.h>

#include <string>

/* The profile text of the machine made from seed; the same seed always
 * gives the same text. */
std::string generate_machine(uint64_t seed);

/* Bytes as a quoted profile value, every byte but letters and digits as
 * \xHH: written independently of the capture's own quoting. */
std::string quoted(const std::string &bytes);

#endif
