/* The GPU temperature keys keythermal reads, in its order, as its manual
 * page lists them: written out here for the tests, never taken from the
 * program, so that a test built on it can tell when the program's own
 * table changes. */
#ifndef TESTS_SUPPORT_GPU_KEYS_H
#define TESTS_SUPPORT_GPU_KEYS_H

enum { GPU_KEY_COUNT = 46 };

inline constexpr const char *GPU_KEYS[GPU_KEY_COUNT] = {
	"Tg0U", "Tg0X", "Tg0d", "Tg0g", "Tg0j", "Tg1Y", "Tg1c", "Tg1g", "Tg0G", "Tg0H",
	"Tg1U", "Tg1k", "Tg0K", "Tg0L", "Tg0e", "Tg0k", "Tf04", "Tf09", "Tf0A", "Tf0B",
	"Tf0D", "Tf0E", "Tf44", "Tf49", "Tf4A", "Tf4B", "Tf4D", "Tf4E", "Tf14", "Tf18",
	"Tf19", "Tf1A", "Tf24", "Tf28", "Tf29", "Tf2A", "Tg0f", "Tg05", "Tg0D", "Tg0T",
	"TGDD", "TG0P", "TG0D", "TG0H", "TG1D", "TG1P",
};

#endif
