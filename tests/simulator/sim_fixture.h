// Shared helpers for the simulator tests: load a profile text, look for
// whole lines in the trace.
#ifndef THERMAL_TESTS_SIM_FIXTURE_H
#define THERMAL_TESTS_SIM_FIXTURE_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "sim.h"

inline std::vector<std::string> trace_lines() {
    std::vector<std::string> lines;
    std::string text = sim_trace_text();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A fixed sequence of 64-bit patterns (xorshift), for tests over many values.
inline uint64_t next_pattern(uint64_t *state) {
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return *state;
}

inline std::string last_trace_line() {
    std::vector<std::string> lines = trace_lines();
    return lines.empty() ? std::string() : lines.back();
}

class SimTest : public ::testing::Test {
protected:
    void load(const std::string &text) {
        char error[512];
        int status = sim_load_profile("test", text.data(), text.size(), error, sizeof error);
        ASSERT_EQ(0, status) << error;
    }
    void TearDown() override { sim_load_default_profile(); }
};

#endif
