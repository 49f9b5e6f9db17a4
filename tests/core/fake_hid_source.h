#ifndef TESTS_CORE_FAKE_HID_SOURCE_H
#define TESTS_CORE_FAKE_HID_SOURCE_H

#include <string>
#include <vector>

#include "captured_output.h"

/* An in-memory sensor source for the entry's tests. It records what the
 * entry asked of it. */
struct fake_service {
	bool has_name;
	std::string name;
	bool has_temp;
	double temp;
};

struct fake_hid {
	const char *open_failure = nullptr;
	bool count_given = false; /* report count instead of services.size() */
	int count = 0;
	std::vector<fake_service> services;
	captured_output *out = nullptr;

	int opens = 0;
	int closes = 0;
	size_t written_at_close = 0;
	std::vector<int> name_reads;
	std::vector<int> temp_reads;
	bool temp_without_name = false;
};

extern fake_hid *the_fake_hid;

inline fake_service named(const std::string &name, double temp)
{
	return {true, name, true, temp};
}

inline fake_service no_temp(const std::string &name)
{
	return {true, name, false, 0.0};
}

inline fake_service no_name()
{
	return {false, "", true, 50.0};
}

#endif
