/* A gtest fixture for tests that run code in process on the simulated
 * machine: each test loads the machine it needs and leaves the built-in one
 * behind. */
#ifndef TESTS_SUPPORT_SIM_MACHINE_H
#define TESTS_SUPPORT_SIM_MACHINE_H

#include <string>

#include <gtest/gtest.h>

#include "in_process.h"

struct SimMachine : ::testing::Test {
	void load(const std::string &profile)
	{
		std::string error = load_machine(profile);
		ASSERT_TRUE(error.empty()) << error;
	}
	void TearDown() override
	{
		sim_load_default_profile();
	}
};

#endif
