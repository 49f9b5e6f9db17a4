#ifndef KEYTHERMAL_SMC_STATUS_H
#define KEYTHERMAL_SMC_STATUS_H

/* The status tokens of keythermal, one for each of its four lines. Each is
 * defined once, in smc_status.cpp, so that the program holds no weak
 * definition for the loader to look up. */
extern const char SMC_STATUS_UNAVAILABLE[];
extern const char SMC_STATUS_ACCESS_UNAVAILABLE[];
extern const char SMC_STATUS_OK[];
extern const char SMC_STATUS_NOT_EXPOSED[];

constexpr const char *SMC_STATUS_TOKENS[] = {
	SMC_STATUS_UNAVAILABLE,
	SMC_STATUS_ACCESS_UNAVAILABLE,
	SMC_STATUS_OK,
	SMC_STATUS_NOT_EXPOSED,
};

#endif
