/* Machine profile lines as the tests read them, split by the simulator's
 * own reader: the fields of a line, with quoted values unescaped. */
#ifndef TESTS_SUPPORT_PROFILE_LINES_H
#define TESTS_SUPPORT_PROFILE_LINES_H

#include <string>
#include <utility>
#include <vector>

struct profile_line {
	std::string directive; /* hid, smc, mac, fault; empty for a comment or blank line */
	std::vector<std::pair<std::string, std::string>> fields; /* name, value as read */
	/* Why the simulator cannot read the line (a quoted value without its
	 * closing quote, an escape cut short), with the line's number; empty
	 * when it reads. Such a line holds no fields. */
	std::string error;
	bool has(const std::string &name) const;
	/* The field's value; empty when it is not there. */
	std::string operator[](const std::string &name) const;
};

/* Every line of text, in order. */
std::vector<profile_line> read_profile(const std::string &text);

/* The machine's HID sensors as the probes' matching lists them: one entry a
 * service, "product|temp" with the product as none, number or its bytes in
 * quotes, and the temperature as the exact bits of the double (or none).
 * An unreadable line of any kind is an entry "unreadable: error". */
std::vector<std::string> listed_sensors(const std::vector<profile_line> &profile);

/* The keys of the smc key lines, in order, with an entry for each
 * unreadable line as listed_sensors gives it. */
std::vector<std::string> listed_keys(const std::vector<profile_line> &profile);

#endif
