/*
 * Parses profile text into directives and fields, then derives from them the sensors and keys the
 * machine should list. read_profile turns each line into one profile_line by way of read_line, and
 * listed_sensors and listed_keys walk that result. Quoted values keep their outer quotes
 * throughout, so the bare word none stays distinct from a product named "none". A line that cannot
 * be read carries an error, which both lists show as an entry of its own.
 */
#include "profile_lines.h"

#include <stdlib.h>
#include <string.h>

bool profile_line::has(const std::string &name) const
{
	for (const auto &field : fields)
		if (field.first == name)
			return true;
	return false;
}

// The first field of that name wins. A missing field and an empty one both give "", so has is
// needed to tell them apart.
std::string profile_line::operator[](const std::string &name) const
{
	for (const auto &field : fields)
		if (field.first == name)
			return field.second;
	return "";
}

namespace {

int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return 0;
}

/* The quoted value that starts after the quote at s[*i], unescaped and
 * still in its quotes; false when it or an escape in it is cut short. */
bool read_quoted(const std::string &s, size_t *i, std::string *value)
{
	size_t n = s.size();
	*value = "\"";
	// On entry *i is at the opening quote, hence the step before the first test. "A\x42" comes out
	// as "AB", still quoted.
	for (++*i; *i < n && s[*i] != '"'; ++*i) {
		if (s[*i] != '\\') {
			*value += s[*i];
		} else if (*i + 1 < n && s[*i + 1] == 'x') {
			// Both hex digits must lie inside the string before they are read.
			if (*i + 3 >= n)
				return false;
			*value +=
				static_cast<char>(hex_value(s[*i + 2]) * 16 + hex_value(s[*i + 3]));
			*i += 3;
		} else if (*i + 1 < n) {
			*value += s[++*i];
		} else {
			return false;
		}
	}
	if (*i == n)
		return false;
	// Steps past the closing quote so that read_line goes on with the next field.
	++*i;
	*value += '"';
	return true;
}

profile_line read_line(const std::string &s)
{
	profile_line line;
	size_t i = 0, n = s.size();
	bool first = true;
	for (;;) {
		while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
			i++;
		// A blank or comment line returns here with an empty directive, which matches neither hid
		// nor smc.
		if (i == n || s[i] == '#')
			return line;
		std::string name, value;
		while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '=' && s[i] != '#')
			name += s[i++];
		if (i < n && s[i] == '=') {
			i++;
			if (i < n && s[i] == '"') {
				if (!read_quoted(s, &i, &value)) {
					line.error =
						"the quoted value of " + name + " is cut short";
					return line;
				}
			} else {
				while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '#')
					value += s[i++];
			}
		}
		// The first word names the directive; later words become fields in their written order,
		// repeats included.
		if (first)
			line.directive = name;
		else
			line.fields.emplace_back(name, value);
		first = false;
	}
}

/* The entry listed_sensors and listed_keys give an unreadable line. */
std::string unreadable(size_t index, const profile_line &line)
{
	return "unreadable line " + std::to_string(index + 1) + ": " + line.error;
}

/* The bytes of a value, quoted or bare. */
std::string bytes_of(const std::string &value)
{
	// Only the outer pair is removed; a quote that was escaped inside the value stays.
	if (value.size() >= 2 && value.front() == '"')
		return value.substr(1, value.size() - 2);
	return value;
}

unsigned long number_of(const std::string &value, unsigned long otherwise)
{
	// Base 0 accepts both forms used in profiles, such as 0xff0c and 4.
	return value.empty() ? otherwise : strtoul(value.c_str(), nullptr, 0);
}

std::string temperature_bits(const std::string &temp)
{
	if (temp == "none")
		return "none";
	double value = strtod(temp.c_str(), nullptr);
	// Only a NaN differs from itself. All NaNs share one word, since their bit patterns can vary.
	if (value != value)
		return "nan";
	unsigned long long bits;
	// Comparing bits avoids any rounding in print and keeps 0.0 and -0.0 apart, while "50" and
	// "50.0" give the same entry.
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
		// Blank and comment lines are stored too, so that index + 1 is the line number unreadable
		// reports.
		lines.push_back(read_line(text.substr(start, end - start)));
		start = end + 1;
	}
	return lines;
}

std::vector<std::string> listed_sensors(const std::vector<profile_line> &profile)
{
	std::vector<std::string> sensors;
	for (size_t i = 0; i < profile.size(); i++) {
		const profile_line &line = profile[i];
		if (!line.error.empty())
			sensors.push_back(unreadable(i, line));
		// A sensor counts only on page 0xff00 with usage 5, which are also the defaults when the
		// fields are absent; page=0xff0c drops the line.
		if (line.directive != "hid" || !line.error.empty() ||
		    number_of(line["page"], 0xff00) != 0xff00 || number_of(line["usage"], 5) != 5)
			continue;
		std::string product = line["product"];
		std::string entry = product + "|" + temperature_bits(line["temp"]);
		// repeat=200 adds 200 equal entries, and repeat=0 adds none.
		for (unsigned long k = number_of(line["repeat"], 1); k > 0; k--)
			sensors.push_back(entry);
	}
	return sensors;
}

std::vector<std::string> listed_keys(const std::vector<profile_line> &profile)
{
	std::vector<std::string> keys;
	for (size_t i = 0; i < profile.size(); i++) {
		const profile_line &line = profile[i];
		if (!line.error.empty())
			keys.push_back(unreadable(i, line));
		else if (line.directive == "smc" && line.has("key"))
			keys.push_back(bytes_of(line["key"]));
	}
	return keys;
}
