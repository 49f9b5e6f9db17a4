/* The trace reader and clean_run, on traces written out here: every
 * end-to-end test leans on them, so a reader that misses a line or an
 * assertion that lets a bad run pass would weaken all of those. */
#include "trace.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_checks.h"

using lines = std::vector<std::string>;

// Holds near misses for each reader: names that contain CFRelease without being it, a call with
// nothing after its name, and a lower-case "fault" beside the upper-case one.
static lines sample_trace()
{
	return split_lines("IOServiceMatching \"AppleSMC\" -> #1\n"
	                   "CFRelease #2\n"
	                   "CFReleaseAll #3\n"
	                   "xCFRelease #4\n"
	                   "CFRelease\n"
	                   "IOServiceOpen svc1 mach_task_self_ 0 -> 0xe00002bc fault\n"
	                   "IOServiceClose conn1 -> 0x10000003 FAULT connection was never opened\n"
	                   "fallible 12\n"
	                   "live 3\n");
}

TEST(Trace, SplitsLinesAndMarksACutLastOne)
{
	// Empty text has no lines at all, not one empty line.
	EXPECT_EQ(split_lines(""), lines{});
	EXPECT_EQ(split_lines("a\n\nb c\n"), (lines{"a", "", "b c"}));
	EXPECT_EQ(split_lines("a\nlive 0"), (lines{"a", "live 0 <no newline>"}));
}

TEST(Trace, CallsAreFoundByTheirWholeFirstWord)
{
	EXPECT_EQ(calls_to(sample_trace(), "CFRelease"), (lines{"CFRelease #2", "CFRelease"}));
	// IOService begins several names in the sample but is never a whole first word.
	EXPECT_EQ(calls_to(sample_trace(), "IOService"), lines{});
	EXPECT_EQ(call_names(lines{"a b", "c", ""}), (lines{"a", "c", ""}));
}

TEST(Trace, ClosingCountsAreReadAndKeptApartFromTheCalls)
{
	const lines trace = sample_trace();
	EXPECT_EQ(fallible_count(trace), 12);
	EXPECT_EQ(live_count(trace), 3);
	// The last two lines are the closing counts; the rest must come back unchanged and in order.
	EXPECT_EQ(platform_calls(trace), lines(trace.begin(), trace.end() - 2));

	// "fallible" has no number, so the count is -1, yet platform_calls still drops it because its
	// first word matches. "livelier 2" only begins with "live", so it gives no count and stays a
	// call.
	lines without = {"dlopen x -> lib1", "fallible", "livelier 2"};
	EXPECT_EQ(fallible_count(without), -1);
	EXPECT_EQ(live_count(without), -1);
	EXPECT_EQ(platform_calls(without), (lines{"dlopen x -> lib1", "livelier 2"}));
}

TEST(Trace, FaultsAreTheCallerMisusesNotTheInjectedFailures)
{
	// The IOServiceOpen line ends in a lower-case "fault", an injected failure, and must not be
	// listed.
	EXPECT_EQ(faults(sample_trace()),
	          lines{"IOServiceClose conn1 -> 0x10000003 FAULT connection was never opened"});
}

TEST(CleanRun, AcceptsOnlyAWholeQuietRunThatHoldsNothing)
{
	// The one run that passes, and the base for the spoiled ones; if it failed, the refusals below
	// would prove nothing.
	probe_run clean;
	clean.exited = true;
	clean.status = 0;
	clean.out = "{}\n";
	clean.trace = {"dlopen x -> lib1", "dlclose lib1 -> 0", "fallible 1", "live 0"};
	EXPECT_TRUE(clean_run(clean));

	// Each case breaks one condition and leaves the others met, so that its own check has to catch
	// it. "truncated" goes in after the first line, not at the end: the trace still closes with
	// "live 0", and only the search through all lines can find it. Without its live line the trace
	// ends in "fallible 1".
	struct {
		const char *what;
		// A plain function pointer is enough, since the lambdas capture nothing.
		void (*spoil)(probe_run *);
	} cases[] = {
		{"setup error", [](probe_run *r) { r->setup_error = "cannot start"; }},
		{"signal",
	         [](probe_run *r) {
			 r->exited = false;
			 r->status = 128 + 11;
		 }},
		{"exit status", [](probe_run *r) { r->status = 1; }},
		{"standard error", [](probe_run *r) { r->err = "x"; }},
		{"caller fault",
	         [](probe_run *r) { r->trace[1] += " FAULT lib1 was already closed"; }},
		{"truncated",
	         [](probe_run *r) { r->trace.insert(r->trace.begin() + 1, "trace-truncated"); }},
		{"held at exit", [](probe_run *r) { r->trace.back() = "live 1"; }},
		{"cut trace", [](probe_run *r) { r->trace.back() = "live 0 <no newline>"; }},
		{"no live line", [](probe_run *r) { r->trace.pop_back(); }},
		{"live line not last",
	         [](probe_run *r) { r->trace.push_back("dlopen y -> lib2"); }},
		{"no trace", [](probe_run *r) { r->trace.clear(); }},
	};
	for (const auto &c : cases) {
		// A fresh copy each time, so that damage from one case can't make a later one fail for the
		// wrong reason.
		probe_run spoiled = clean;
		c.spoil(&spoiled);
		EXPECT_FALSE(clean_run(spoiled)) << c.what;
	}
}
