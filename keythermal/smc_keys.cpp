#include "smc_keys.h"

/* Names are case-sensitive: "Tg0D" and "TG0D" are different keys. */
/* clang-format off: ten to a row */
const char *const gpu_smc_keys[GPU_SMC_KEY_COUNT + 1] = {
	"Tg0U", "Tg0X", "Tg0d", "Tg0g", "Tg0j", "Tg1Y", "Tg1c",  "Tg1g", "Tg0G", "Tg0H",
	"Tg1U", "Tg1k", "Tg0K", "Tg0L", "Tg0e", "Tg0k", "Tf04",  "Tf09", "Tf0A", "Tf0B",
	"Tf0D", "Tf0E", "Tf44", "Tf49", "Tf4A", "Tf4B", "Tf4D",  "Tf4E", "Tf14", "Tf18",
	"Tf19", "Tf1A", "Tf24", "Tf28", "Tf29", "Tf2A", "Tg0f",  "Tg05", "Tg0D", "Tg0T",
	"TGDD", "TG0P", "TG0D", "TG0H", "TG1D", "TG1P", nullptr,
};
/* clang-format on */

uint32_t smc_key_code(const char *name)
{
	return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
	       static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
	       static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
	       static_cast<uint32_t>(static_cast<unsigned char>(name[3]));
}
