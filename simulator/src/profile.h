/* The machine a profile describes: its HID services, SMC keys, identity and
 * fault rules, as profile_directives.cpp reads them, and the one machine
 * of this process, which startup.cpp loads and the platform calls answer
 * from. */
#ifndef THERMAL_SIM_PROFILE_H
#define THERMAL_SIM_PROFILE_H

#include <stddef.h>
#include <stdint.h>

enum sim_product { SIM_PRODUCT_STRING, SIM_PRODUCT_NONE, SIM_PRODUCT_NUMBER };
enum sim_smc_service { SIM_SMC_PRESENT, SIM_SMC_ABSENT, SIM_SMC_REFUSED };
enum sim_mode { SIM_MODE_OK, SIM_MODE_FAIL, SIM_MODE_SHORT, SIM_MODE_RESULT };
/* What IOHIDEventSystemClientCopyServices gives when no service matches. */
enum sim_empty_list { SIM_EMPTY_ARRAY, SIM_EMPTY_NULL };

/* Bytes kept in sim_profile::pool. */
struct sim_text {
	size_t offset;
	size_t length;
	int given;
};

struct sim_hid_service {
	sim_text name; /* given unless product is none or number */
	int product;   /* sim_product */
	int has_temperature;
	double temperature;
	uint32_t page;
	uint32_t usage;
};

struct sim_smc_key {
	unsigned char code[4]; /* in reading order, "Tg0U" */
	unsigned char type[4];
	unsigned char bytes[32];
	unsigned byte_count;
	unsigned size;
	int info_mode;
	unsigned info_result;
	int read_mode;
	unsigned read_result;
	unsigned listed; /* the indices of the listing it stands at, one after another */
};

/* One fault line: calls of `function` (any fallible call when null) whose
 * argument is `argument` (when given) fail; all of them when occurrence is
 * 0, else only the occurrence-th such call of the run, or that one and every
 * later one when `onward`. */
struct sim_fault_rule {
	const char *function;
	sim_text argument;
	uint64_t occurrence;
	int onward;
};

#define SIM_MAX_SERVICES 100000
#define SIM_MAX_LISTED 100 /* the indices one key stands at in the listing */
#define SIM_MAX_FAULT_RULES 256
#define SIM_MAX_PROFILE_BYTES 16777216u /* 16 MiB */

struct sim_profile {
	unsigned char *pool; /* bytes of every sim_text */
	size_t pool_length;
	size_t pool_capacity;
	sim_hid_service *services;
	size_t service_count;
	size_t service_capacity;
	sim_smc_key *keys; /* in profile order */
	size_t key_count;
	size_t listing_length; /* the keys' indices in the listing, all told */
	size_t key_capacity;
	int smc_service;    /* sim_smc_service */
	int services_empty; /* sim_empty_list */
	sim_text mac_model;
	sim_text mac_version;
	sim_text mac_build;
	sim_fault_rule fault_rules[SIM_MAX_FAULT_RULES];
	size_t fault_rule_count;
};

/* Parses `text`; on error writes "profile NAME:LINE: what" into `error` and
 * returns nonzero, leaving `out` empty. */
int sim_profile_parse(const char *name, const unsigned char *text, size_t length, sim_profile *out,
                      char *error, size_t error_size);
void sim_profile_free(sim_profile *profile);

/* The machine of this process, loaded by startup.cpp. */
extern sim_profile sim_machine;

/* The bytes of the UTF-8 character at bytes[0], 1 to 4, where `left` bytes
 * remain; 1 also for a byte that starts no well-formed sequence. A Product
 * name is held to it, and a simulated string's characters follow it. */
size_t sim_utf8_character_size(const unsigned char *bytes, size_t left);

#endif
