/* Each run makes no more platform calls than its work needs, read from the
 * simulator's trace: the fixed calls of opening and closing once each, one
 * property copy per visited service and an event copy only for a service
 * whose name was classified, at most two controller exchanges per key. Both
 * programs run on every machine of probe_machines.h, failure paths included. */
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu_keys.h"
#include "probe_machines.h"
#include "run_checks.h"
#include "trace.h"

namespace {

/* A traced run of program on m that must be clean, with one line printed;
 * its platform calls. */
std::vector<std::string> clean_calls(const char *program, const machine &m)
{
	probe_run run = run_probe(request_on(program, m));
	EXPECT_TRUE(clean_run(run));
	EXPECT_EQ(split_lines(run.out).size(), 1u) << run.out;
	return platform_calls(run.trace);
}

int count(const std::vector<std::string> &calls, const char *function)
{
	return static_cast<int>(calls_to(calls, function).size());
}

/* The line's words, split at spaces (quoted text may be cut). */
std::vector<std::string> words_of(const std::string &line)
{
	std::vector<std::string> words;
	std::istringstream in(line);
	std::string word;
	while (in >> word)
		words.push_back(word);
	return words;
}

/* What follows the last " -> ", if anything. */
std::string result_of(const std::string &line)
{
	size_t arrow = line.rfind(" -> ");
	return arrow == std::string::npos ? std::string() : line.substr(arrow + 4);
}

bool is_object(const std::string &result)
{
	return !result.empty() && result[0] == '#';
}

void expect_only(const std::vector<std::string> &calls, const std::set<std::string> &allowed)
{
	std::map<std::string, int> made;
	for (const std::string &name : call_names(calls))
		made[name]++;
	for (const auto &function : made)
		EXPECT_TRUE(allowed.count(function.first))
			<< function.first << " is not a call this program needs ("
			<< function.second << "x)";
}

std::string machine_name(const testing::TestParamInfo<machine> &info)
{
	return info.param.name;
}

class HidPlatformCalls : public testing::TestWithParam<machine> {};

TEST_P(HidPlatformCalls, OpenOnceVisitOnceAndCopyEventsOnlyForClassifiedNames)
{
	const machine &m = GetParam();
	const std::vector<std::string> calls = clean_calls(HIDTHERMAL_PATH, m);
	expect_only(calls,
	            {"dlopen", "dlsym", "dlclose", "IOHIDEventSystemClientCreate", "CFNumberCreate",
	             "CFDictionaryCreate", "IOHIDEventSystemClientSetMatching",
	             "IOHIDEventSystemClientCopyServices", "CFArrayGetCount",
	             "CFArrayGetValueAtIndex", "IOHIDServiceClientCopyProperty", "CFGetTypeID",
	             "CFStringGetTypeID", "CFStringGetCString", "IOHIDServiceClientCopyEvent",
	             "IOHIDEventGetFloatValue", "CFRelease"});

	/* The open: at most once each, on every path; exactly once when it
	 * succeeds. */
	const std::map<std::string, int> open_calls = {
		{"dlopen", 1},
		{"dlsym", 6},
		{"IOHIDEventSystemClientCreate", 1},
		{"CFNumberCreate", 2},
		{"CFDictionaryCreate", 1},
		{"IOHIDEventSystemClientSetMatching", 1},
		{"IOHIDEventSystemClientCopyServices", 1},
		{"CFArrayGetCount", 1},
		{"dlclose", 1},
	};
	for (const auto &expected : open_calls) {
		EXPECT_LE(count(calls, expected.first.c_str()), expected.second) << expected.first;
		if (m.hid_opens) {
			EXPECT_EQ(count(calls, expected.first.c_str()), expected.second)
				<< expected.first;
		}
	}
	if (!m.hid_opens) {
		EXPECT_EQ(count(calls, "CFArrayGetCount"), 0)
			<< "a failed open must not walk a list";
		EXPECT_EQ(count(calls, "IOHIDServiceClientCopyProperty"), 0);
		return;
	}

	int listed = -1;
	for (const std::string &line : calls_to(calls, "IOHIDEventSystemClientCopyServices")) {
		std::string result = result_of(line);
		if (result.find('(') != std::string::npos)
			listed = std::stoi(result.substr(result.find('(') + 1));
	}
	ASSERT_GE(listed, 0) << "no service list in the trace";
	if (m.hid_listed != UNKNOWN) {
		EXPECT_EQ(listed, m.hid_listed);
	}
	int visited = listed < 512 ? listed : 512;

	EXPECT_EQ(count(calls, "CFArrayGetValueAtIndex"), visited);
	EXPECT_EQ(count(calls, "IOHIDServiceClientCopyProperty"), visited);

	/* Per service: one property copy, at most one event copy, and an event
	 * copy only for the service whose property was copied just before. */
	std::map<std::string, int> properties, events;
	std::string last_named;
	int present_properties = 0, present_events = 0;
	for (const std::string &line : calls) {
		std::vector<std::string> words = words_of(line);
		if (words.empty())
			continue;
		if (words[0] == "IOHIDServiceClientCopyProperty") {
			ASSERT_GE(words.size(), 2u) << line;
			last_named = words[1];
			properties[last_named]++;
			present_properties += is_object(result_of(line));
		} else if (words[0] == "IOHIDServiceClientCopyEvent") {
			ASSERT_GE(words.size(), 2u) << line;
			EXPECT_EQ(words[1], last_named)
				<< "event copied for a service not just named";
			events[words[1]]++;
			present_events += is_object(result_of(line));
		}
	}
	for (const auto &service : properties)
		EXPECT_EQ(service.second, 1) << "property copies of service " << service.first;
	for (const auto &service : events)
		EXPECT_EQ(service.second, 1) << "event copies of service " << service.first;
	EXPECT_LE(count(calls, "IOHIDServiceClientCopyEvent"), present_properties);
	if (m.hid_events != UNKNOWN) {
		EXPECT_EQ(count(calls, "IOHIDServiceClientCopyEvent"), m.hid_events);
	}
	EXPECT_EQ(count(calls, "IOHIDEventGetFloatValue"), present_events);
	EXPECT_EQ(count(calls, "CFGetTypeID"), present_properties);
	EXPECT_LE(count(calls, "CFStringGetCString"), present_properties);

	/* Every object made is released once: the two numbers, the dictionary,
	 * each property and event, the list and the client. */
	EXPECT_EQ(count(calls, "CFRelease"), 2 + 1 + present_properties + present_events + 1 + 1);
}

INSTANTIATE_TEST_SUITE_P(Machines, HidPlatformCalls, testing::ValuesIn(machines()), machine_name);

class SmcPlatformCalls : public testing::TestWithParam<machine> {};

TEST_P(SmcPlatformCalls, ConnectOnceAndAtMostTwoExchangesPerKey)
{
	const machine &m = GetParam();
	const std::vector<std::string> calls = clean_calls(KEYTHERMAL_PATH, m);
	expect_only(calls, {"IOServiceMatching", "IOServiceGetMatchingService", "IOServiceOpen",
	                    "IOObjectRelease", "IOConnectCallStructMethod", "IOServiceClose"});

	EXPECT_EQ(count(calls, "IOServiceMatching"), 1);
	EXPECT_EQ(count(calls, "IOServiceGetMatchingService"), 1);
	EXPECT_LE(count(calls, "IOServiceOpen"), 1);
	EXPECT_EQ(count(calls, "IOObjectRelease"), count(calls, "IOServiceOpen"));
	EXPECT_EQ(count(calls, "IOServiceClose"), m.smc_connects ? 1 : 0);

	int exchanges = count(calls, "IOConnectCallStructMethod");
	EXPECT_LE(exchanges, 2 * GPU_KEY_COUNT);
	if (m.smc_exchanges != UNKNOWN) {
		EXPECT_EQ(exchanges, m.smc_exchanges);
	}

	/* The message is the fourth word, in hex: the key code in bytes 0-3 and
	 * the command in byte 42. Per key: one key-information exchange, then
	 * at most one read. */
	std::map<std::string, std::string> commands_by_key;
	for (const std::string &line : calls_to(calls, "IOConnectCallStructMethod")) {
		std::vector<std::string> words = words_of(line);
		ASSERT_GE(words.size(), 4u) << line;
		ASSERT_EQ(words[3].size(), 160u) << line;
		commands_by_key[words[3].substr(0, 8)] += words[3].substr(84, 2) + " ";
	}
	EXPECT_LE(commands_by_key.size(), static_cast<size_t>(GPU_KEY_COUNT));
	for (const auto &key : commands_by_key)
		EXPECT_TRUE(key.second == "09 " || key.second == "09 05 ")
			<< "key " << key.first << " exchanges: " << key.second;
}

INSTANTIATE_TEST_SUITE_P(Machines, SmcPlatformCalls, testing::ValuesIn(machines()), machine_name);

} /* namespace */
