// The programs' own code never touches the heap: with every heap entry
// point of the C library interposed, no call may come from the executable,
// which holds the programs' own code (the platform is in shared libraries).
#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <tuple>

#include "footprint.h"

namespace {

struct site {
	std::string function;
	unsigned long calls = 0;
	std::string kind; // own, library or unknown
	std::string offset;
	std::string object;
	std::string symbol;
};

struct alloc_report {
	bool complete = false; // the "end" line was seen
	unsigned long lost = 0;
	std::vector<site> sites;
};

alloc_report read_report(const std::string &text)
{
	alloc_report report;
	for (const std::string &line : split_lines(text)) {
		std::istringstream words(line);
		std::string word;
		words >> word;
		if (word == "site") {
			site s;
			words >> s.function >> s.calls >> s.kind >> s.offset >> s.object >> s.symbol;
			report.sites.push_back(s);
		} else if (word == "lost") {
			words >> report.lost;
		} else if (word == "end") {
			report.complete = true;
		}
	}
	return report;
}

// "function at file:line" for a site in the executable, for the message.
std::string where(const program &p, const site &s)
{
	std::string command = "addr2line -f -C -i -e '" + std::string(p.path) + "' " + s.offset;
	std::string text;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char buffer[512];
		while (fgets(buffer, sizeof buffer, pipe) != nullptr)
			text += buffer;
		pclose(pipe);
	}
	for (char &c : text)
		if (c == '\n')
			c = ' ';
	return text.empty() ? s.symbol : text;
}

class Allocation : public testing::TestWithParam<std::tuple<program, machine>> {};

TEST_P(Allocation, NoHeapCallComesFromTheProgramsOwnCode)
{
	if (instrumented_build)
		GTEST_SKIP() << INSTRUMENTED_BUILD_NOTE;
	const program &p = std::get<0>(GetParam());
	const machine &m = std::get<1>(GetParam());
	std::string report_path = scratch_dir() + "/" + case_name(p, m) + ".alloc";
	probe_result r = run_on(p, m, {"LD_PRELOAD=" ALLOC_PROBE_PATH,
	                               "FOOTPRINT_ALLOC_REPORT=" + report_path});
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(split_lines(r.out).size(), 1u) << r.out;

	alloc_report report = read_report(read_file(report_path));
	ASSERT_TRUE(report.complete) << "the interposer wrote no report: was it loaded?";
	EXPECT_EQ(report.lost, 0u) << "call sites past the interposer's table went unchecked";
	// The simulator and the C library allocate in every run, so a report
	// without a single library site means the interposer saw nothing.
	bool saw_library = false;
	for (const site &s : report.sites)
		saw_library |= s.kind == "library";
	EXPECT_TRUE(saw_library) << "no heap call observed at all";

	for (const site &s : report.sites) {
		EXPECT_NE(s.kind, "unknown") << s.function << " called from an address in no object";
		EXPECT_NE(s.kind, "own") << s.function << " called " << s.calls << "x by the program at "
		                         << where(p, s);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Machines, Allocation, testing::Combine(testing::ValuesIn(programs()), testing::ValuesIn(machines())),
	[](const testing::TestParamInfo<std::tuple<program, machine>> &info) {
		return case_name(std::get<0>(info.param), std::get<1>(info.param));
	});

} // namespace
