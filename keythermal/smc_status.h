#ifndef KEYTHERMAL_SMC_STATUS_H
#define KEYTHERMAL_SMC_STATUS_H

/* The status tokens of keythermal, one for each of its four lines. */
inline constexpr char SMC_STATUS_UNAVAILABLE[] = "apple_smc_unavailable";
inline constexpr char SMC_STATUS_ACCESS_UNAVAILABLE[] = "apple_smc_access_unavailable";
inline constexpr char SMC_STATUS_OK[] = "ok";
inline constexpr char SMC_STATUS_NOT_EXPOSED[] = "gpu_smc_not_exposed";

inline constexpr const char *SMC_STATUS_TOKENS[] = {
	SMC_STATUS_UNAVAILABLE,
	SMC_STATUS_ACCESS_UNAVAILABLE,
	SMC_STATUS_OK,
	SMC_STATUS_NOT_EXPOSED,
};

#endif
