/*
 * Turns the text of a machine profile into lines of a directive and its fields, and from those
 * lists the sensors and SMC keys the profile describes as plain strings. read_profile splits the
 * text and has the simulator's own reader take each line apart; listed_sensors and listed_keys
 * then walk the result in profile order. A line the reader refuses is not dropped: its message
 * becomes an entry in both lists.
 */
#include "profile_lines.h"

#include <stdlib.h>
#include <string.h>

#include "profile_reader.h"

// Tells a missing field from a present one, which operator[] cannot do when it returns an empty
// string.
bool profile_line::has(const std::string &name) const
{
	for (const auto &field : fields)
		if (field.first == name)
			return true;
	return false;
}

std::string profile_line::operator[](const std::string &name) const
{
	for (const auto &field : fields)
		if (field.first == name)
			return field.second;
	return "";
}

namespace {

/* One line, split by the simulator's own reader; a quoted value is kept in
 * its quotes, so that product="none" is a name and product=none is not. */
profile_line read_line(const std::string &s, size_t number)
{
	profile_line line;
	// One byte longer than the line, so that even an empty line has a buffer.
	std::vector<unsigned char> scratch(s.size() + 1);
	char error[256] = "";
	profile_reader::parser p = profile_reader::parser();
	p.file = "text";
	p.line = number;
	p.error = error;
	p.error_size = sizeof error;
	p.scratch = scratch.data();
	if (!profile_reader::split_line(&p, reinterpret_cast<const unsigned char *>(s.data()),
	                                s.size())) {
		line.error = error;
		return line;
	}
	for (size_t i = 0; i < p.field_count; i++) {
		const profile_reader::field &f = p.fields[i];
		// Copied into strings because the scratch buffer and the parser are gone when this
		// function returns.
		std::string name(reinterpret_cast<const char *>(f.name), f.name_length);
		std::string value(reinterpret_cast<const char *>(f.value), f.value_length);
		if (f.quoted) {
			value.insert(0, 1, '"');
			value += '"';
		}
		if (i == 0)
			line.directive = name;
		else
			line.fields.emplace_back(name, value);
	}
	return line;
}

/* The entry listed_sensors and listed_keys give an unreadable line: the
 * reader's message, which names the line. */
std::string unreadable(const profile_line &line)
{
	return "unreadable: " + line.error;
}

/* The bytes of a value, quoted or bare. */
std::string bytes_of(const std::string &value)
{
	// Lets key=Tg0U and key="Tg0U" give the same entry.
	if (value.size() >= 2 && value.front() == '"')
		return value.substr(1, value.size() - 2);
	return value;
}

unsigned long number_of(const std::string &value, unsigned long otherwise)
{
	// Base 0 accepts decimal and 0x forms, so 0xff0c and 65292 are the same number.
	return value.empty() ? otherwise : strtoul(value.c_str(), nullptr, 0);
}

std::string temperature_bits(const std::string &temp)
{
	if (temp == "none")
		return "none";
	double value = strtod(temp.c_str(), nullptr);
	// Only a nan differs from itself. Giving them all one word keeps their sign and payload bits
	// out of the entry.
	if (value != value)
		return "nan";
	unsigned long long bits;
	// The exact bits are listed, so 50 and 50.0 agree while values that differ in the last bit do
	// not.
	memcpy(&bits, &value, sizeof bits);
	return std::to_string(bits);
}

} /* namespace */

std::vector<profile_line> read_profile(const std::string &text)
{
	std::vector<profile_line> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(read_line(text.substr(start, end - start), lines.size() + 1));
		start = end + 1;
	}
	return lines;
}

std::vector<std::string> listed_sensors(const std::vector<profile_line> &profile)
{
	std::vector<std::string> sensors;
	for (const profile_line &line : profile) {
		if (!line.error.empty())
			sensors.push_back(unreadable(line));
		// A missing page or usage counts as 0xff00 and 5, so a line giving neither is listed, and
		// one with page=0xff0c usage=4 is left out.
		if (line.directive != "hid" || !line.error.empty() ||
		    number_of(line["page"], 0xff00) != 0xff00 || number_of(line["usage"], 5) != 5)
			continue;
		std::string product = line["product"];
		std::string entry = product + "|" + temperature_bits(line["temp"]);
		// A line with repeat=2 gives the same entries as the line written twice.
		for (unsigned long k = number_of(line["repeat"], 1); k > 0; k--)
			sensors.push_back(entry);
	}
	return sensors;
}

std::vector<std::string> listed_keys(const std::vector<profile_line> &profile)
{
	std::vector<std::string> keys;
	for (const profile_line &line : profile) {
		if (!line.error.empty())
			keys.push_back(unreadable(line));
		else if (line.directive == "smc" && line.has("key"))
			keys.push_back(bytes_of(line["key"]));
	}
	return keys;
}
