/* What every traced run of a probe must show, as a gtest assertion. */
#ifndef TESTS_SUPPORT_RUN_CHECKS_H
#define TESTS_SUPPORT_RUN_CHECKS_H

#include <gtest/gtest.h>

#include "probe_run.h"
#include "trace.h"

/* Whatever the machine: exit status 0, nothing on standard error, no call
 * the simulator flagged as a caller's fault, a whole trace, and nothing
 * still held at exit. */
inline ::testing::AssertionResult clean_run(const probe_run &run)
{
	if (!run.setup_error.empty())
		return ::testing::AssertionFailure() << run.setup_error;
	if (!run.exited)
		return ::testing::AssertionFailure() << "ended by signal " << run.status - 128;
	if (run.status != 0)
		return ::testing::AssertionFailure() << "exit status " << run.status;
	if (!run.err.empty())
		return ::testing::AssertionFailure() << "standard error: " << run.err;
	std::vector<std::string> faulted = faults(run.trace);
	if (!faulted.empty())
		return ::testing::AssertionFailure() << "trace: " << faulted.front();
	for (const std::string &line : run.trace)
		if (line == "trace-truncated")
			return ::testing::AssertionFailure() << "trace: " << line;
	if (run.trace.empty() || run.trace.back() != "live 0")
		return ::testing::AssertionFailure()
		       << "trace ends with \"" << (run.trace.empty() ? "" : run.trace.back())
		       << "\", not \"live 0\"";
	return ::testing::AssertionSuccess();
}

#endif
