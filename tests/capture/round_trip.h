/* The capture's round trip on one simulated machine. */
#ifndef TESTS_CAPTURE_ROUND_TRIP_H
#define TESTS_CAPTURE_ROUND_TRIP_H

#include <string>

#include <gtest/gtest.h>

/* Captures the machine (the built-in one when profile is null) into
 * *capture, then checks that both probes print the same line and make the
 * same platform calls on the machine and on its capture, that the capture's
 * comments tell the lines the probes print, and, with fixed_point, that
 * capturing the capture gives the same profile again. */
::testing::AssertionResult round_trip(const std::string *profile, std::string *capture,
                                      bool fixed_point = true);

#endif
