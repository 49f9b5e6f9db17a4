/* Reading the simulator's trace: one line per platform call, in call order,
 * then "fallible N" and, last of all, "live N" when a program exits. The
 * same reader serves a trace file left by a child process and the text the
 * simulator keeps in process. */
#ifndef TESTS_SUPPORT_TRACE_H
#define TESTS_SUPPORT_TRACE_H

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

/* The lines of text without their newlines. A last line that lacks its
 * newline is kept with " <no newline>" added, so that a cut trace or output
 * never passes for a whole one. */
inline std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			lines.push_back(text.substr(start) + " <no newline>");
			break;
		}
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

inline bool starts_with_word(const std::string &line, const char *word)
{
	size_t n = strlen(word);
	return line.compare(0, n, word) == 0 && (line.size() == n || line[n] == ' ');
}

/* The lines whose first word is function, in order. */
inline std::vector<std::string> calls_to(const std::vector<std::string> &trace,
                                         const std::string &function)
{
	std::vector<std::string> lines;
	for (const std::string &line : trace)
		if (starts_with_word(line, function.c_str()))
			lines.push_back(line);
	return lines;
}

/* The first word of every line, in order. */
inline std::vector<std::string> call_names(const std::vector<std::string> &trace)
{
	std::vector<std::string> names;
	names.reserve(trace.size());
	for (const std::string &line : trace)
		names.push_back(line.substr(0, line.find(' ')));
	return names;
}

/* Every line but the closing "fallible N" and "live N": the platform calls. */
inline std::vector<std::string> platform_calls(const std::vector<std::string> &trace)
{
	std::vector<std::string> calls;
	for (const std::string &line : trace)
		if (!starts_with_word(line, "fallible") && !starts_with_word(line, "live"))
			calls.push_back(line);
	return calls;
}

/* N of the first line "WORD N", or -1 when there is none. */
inline long closing_count(const std::vector<std::string> &trace, const char *word)
{
	for (const std::string &line : trace)
		if (starts_with_word(line, word) && line.size() > strlen(word) + 1)
			return strtol(line.c_str() + strlen(word) + 1, nullptr, 10);
	return -1;
}

/* The fallible platform calls the run made ("fallible N"), or -1. */
inline long fallible_count(const std::vector<std::string> &trace)
{
	return closing_count(trace, "fallible");
}

/* What was still held at exit ("live N"), or -1. */
inline long live_count(const std::vector<std::string> &trace)
{
	return closing_count(trace, "live");
}

/* The lines where the simulator caught the caller misusing the platform. */
inline std::vector<std::string> faults(const std::vector<std::string> &trace)
{
	std::vector<std::string> lines;
	for (const std::string &line : trace)
		if (line.find(" FAULT ") != std::string::npos)
			lines.push_back(line);
	return lines;
}

#endif
