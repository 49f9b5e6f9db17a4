// Each run makes no more platform calls than its work needs, read from the
// simulator's trace: the fixed calls of opening and closing once each, one
// property copy per visited service and an event copy only for a service
// whose name was classified, at most two controller exchanges per key.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "footprint.h"

namespace {

struct call {
	std::string function;
	std::vector<std::string> words; // split at spaces; quoted text may be cut
	std::string result;             // what follows the last " -> ", if any
	std::string line;
};

struct trace {
	std::vector<call> calls;
	std::map<std::string, int> counts;
	long live = -1;
	std::vector<std::string> faulted;

	int count(const std::string &function) const
	{
		auto found = counts.find(function);
		return found == counts.end() ? 0 : found->second;
	}
};

trace read_trace(const std::string &text)
{
	trace t;
	for (const std::string &line : split_lines(text)) {
		call c;
		c.line = line;
		std::istringstream words(line);
		std::string word;
		while (words >> word)
			c.words.push_back(word);
		if (c.words.empty())
			continue;
		c.function = c.words[0];
		if (c.function == "live" && c.words.size() == 2) {
			t.live = std::stol(c.words[1]);
			continue;
		}
		if (c.function == "fallible")
			continue;
		if (line.find(" FAULT ") != std::string::npos)
			t.faulted.push_back(line);
		size_t arrow = line.rfind(" -> ");
		if (arrow != std::string::npos)
			c.result = line.substr(arrow + 4);
		t.counts[c.function]++;
		t.calls.push_back(c);
	}
	return t;
}

struct traced_run {
	probe_result run;
	trace calls;
};

traced_run run_traced(const program &p, const machine &m)
{
	std::string path = scratch_dir() + "/" + case_name(p, m) + ".trace";
	traced_run r;
	r.run = run_on(p, m, {"THERMAL_SIM_TRACE=" + path});
	r.calls = read_trace(read_file(path));
	return r;
}

// What every traced run must show, whatever the program: a clean exit
// with one line, no misuse of the platform, nothing left held.
void expect_clean_run(const traced_run &r)
{
	EXPECT_TRUE(r.run.exited);
	EXPECT_EQ(r.run.status, 0) << r.run.err;
	EXPECT_EQ(split_lines(r.run.out).size(), 1u) << r.run.out;
	EXPECT_TRUE(r.calls.faulted.empty()) << r.calls.faulted.front();
	EXPECT_EQ(r.calls.live, 0) << "platform objects still held at exit";
}

void expect_only(const trace &t, const std::set<std::string> &allowed)
{
	for (const auto &counted : t.counts)
		EXPECT_TRUE(allowed.count(counted.first))
			<< counted.first << " is not a call this program needs (" << counted.second << "x)";
}

bool is_object(const std::string &result)
{
	return !result.empty() && result[0] == '#';
}

class HidPlatformCalls : public testing::TestWithParam<machine> {};

TEST_P(HidPlatformCalls, OpenOnceVisitOnceAndCopyEventsOnlyForClassifiedNames)
{
	const machine &m = GetParam();
	traced_run r = run_traced(hidthermal(), m);
	expect_clean_run(r);
	const trace &t = r.calls;
	expect_only(t, {"dlopen", "dlsym", "dlclose", "IOHIDEventSystemClientCreate",
	                "CFNumberCreate", "CFDictionaryCreate", "IOHIDEventSystemClientSetMatching",
	                "IOHIDEventSystemClientCopyServices", "CFArrayGetCount",
	                "CFArrayGetValueAtIndex", "IOHIDServiceClientCopyProperty", "CFGetTypeID",
	                "CFStringGetTypeID", "CFStringGetCString", "IOHIDServiceClientCopyEvent",
	                "IOHIDEventGetFloatValue", "CFRelease"});

	// The open: at most once each, on every path; exactly once when it succeeds.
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
		EXPECT_LE(t.count(expected.first), expected.second) << expected.first;
		if (m.hid_opens)
			EXPECT_EQ(t.count(expected.first), expected.second) << expected.first;
	}
	if (!m.hid_opens) {
		EXPECT_EQ(t.count("CFArrayGetCount"), 0) << "a failed open must not walk a list";
		EXPECT_EQ(t.count("IOHIDServiceClientCopyProperty"), 0);
		return;
	}

	int listed = -1;
	for (const call &c : t.calls)
		if (c.function == "IOHIDEventSystemClientCopyServices" && c.result.find('(') != std::string::npos)
			listed = std::stoi(c.result.substr(c.result.find('(') + 1));
	ASSERT_GE(listed, 0) << "no service list in the trace";
	if (m.hid_listed != UNKNOWN)
		EXPECT_EQ(listed, m.hid_listed);
	int visited = listed < 512 ? listed : 512;

	EXPECT_EQ(t.count("CFArrayGetValueAtIndex"), visited);
	EXPECT_EQ(t.count("IOHIDServiceClientCopyProperty"), visited);

	// Per service: one property copy, at most one event copy, and an event
	// copy only for the service whose property was copied just before.
	std::map<std::string, int> properties, events;
	std::string last_named;
	int present_properties = 0, present_events = 0;
	for (const call &c : t.calls) {
		if (c.function == "IOHIDServiceClientCopyProperty") {
			ASSERT_GE(c.words.size(), 2u) << c.line;
			last_named = c.words[1];
			properties[last_named]++;
			present_properties += is_object(c.result);
		} else if (c.function == "IOHIDServiceClientCopyEvent") {
			ASSERT_GE(c.words.size(), 2u) << c.line;
			EXPECT_EQ(c.words[1], last_named) << "event copied for a service not just named";
			events[c.words[1]]++;
			present_events += is_object(c.result);
		}
	}
	for (const auto &service : properties)
		EXPECT_EQ(service.second, 1) << "property copies of service " << service.first;
	for (const auto &service : events)
		EXPECT_EQ(service.second, 1) << "event copies of service " << service.first;
	EXPECT_LE(t.count("IOHIDServiceClientCopyEvent"), present_properties);
	if (m.hid_events != UNKNOWN)
		EXPECT_EQ(t.count("IOHIDServiceClientCopyEvent"), m.hid_events);
	EXPECT_EQ(t.count("IOHIDEventGetFloatValue"), present_events);
	EXPECT_EQ(t.count("CFGetTypeID"), present_properties);
	EXPECT_LE(t.count("CFStringGetCString"), present_properties);

	// Every object made is released once: the two numbers, the dictionary,
	// each property and event, the list and the client.
	EXPECT_EQ(t.count("CFRelease"), 2 + 1 + present_properties + present_events + 1 + 1);
}

INSTANTIATE_TEST_SUITE_P(Machines, HidPlatformCalls, testing::ValuesIn(machines()),
                         [](const testing::TestParamInfo<machine> &info) { return info.param.name; });

class SmcPlatformCalls : public testing::TestWithParam<machine> {};

TEST_P(SmcPlatformCalls, ConnectOnceAndAtMostTwoExchangesPerKey)
{
	const machine &m = GetParam();
	traced_run r = run_traced(keythermal(), m);
	expect_clean_run(r);
	const trace &t = r.calls;
	expect_only(t, {"IOServiceMatching", "IOServiceGetMatchingService", "IOServiceOpen",
	                "IOObjectRelease", "IOConnectCallStructMethod", "IOServiceClose"});

	EXPECT_EQ(t.count("IOServiceMatching"), 1);
	EXPECT_EQ(t.count("IOServiceGetMatchingService"), 1);
	EXPECT_LE(t.count("IOServiceOpen"), 1);
	EXPECT_EQ(t.count("IOObjectRelease"), t.count("IOServiceOpen"));
	EXPECT_EQ(t.count("IOServiceClose"), m.smc_connects ? 1 : 0);

	int exchanges = t.count("IOConnectCallStructMethod");
	EXPECT_LE(exchanges, 2 * static_cast<int>(gpu_keys().size()));
	if (m.smc_exchanges != UNKNOWN)
		EXPECT_EQ(exchanges, m.smc_exchanges);

	// The message is the fourth word, in hex: the key code in bytes 0-3 and
	// the command in byte 42. Per key: one key-information exchange, then
	// at most one read.
	std::map<std::string, std::string> commands_by_key;
	for (const call &c : t.calls) {
		if (c.function != "IOConnectCallStructMethod")
			continue;
		ASSERT_GE(c.words.size(), 4u) << c.line;
		ASSERT_EQ(c.words[3].size(), 160u) << c.line;
		commands_by_key[c.words[3].substr(0, 8)] += c.words[3].substr(84, 2) + " ";
	}
	EXPECT_LE(commands_by_key.size(), gpu_keys().size());
	for (const auto &key : commands_by_key)
		EXPECT_TRUE(key.second == "09 " || key.second == "09 05 ")
			<< "key " << key.first << " exchanges: " << key.second;
}

INSTANTIATE_TEST_SUITE_P(Machines, SmcPlatformCalls, testing::ValuesIn(machines()),
                         [](const testing::TestParamInfo<machine> &info) { return info.param.name; });

} // namespace
