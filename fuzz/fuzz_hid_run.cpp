/* The whole hidthermal run, in process, on a simulated machine built from
 * the fuzz input: services with any names, temperatures, usage pages and
 * usages, and faults in any open stage or any later platform call. Each run
 * must print exactly the line a plain model of the rules expects, pass the
 * output grammar, make no caller fault and leave nothing held. */
#include <fuzzer/FuzzedDataProvider.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "fuzz_profile.h"
#include "hid_run.h"
#include "models.h"
#include "output_grammar.h"
#include "whole_run.h"

namespace {

const char *const HID_FUNCTIONS[6] = {
	"IOHIDEventSystemClientCreate",       "IOHIDEventSystemClientSetMatching",
	"IOHIDEventSystemClientCopyServices", "IOHIDServiceClientCopyProperty",
	"IOHIDServiceClientCopyEvent",        "IOHIDEventGetFloatValue",
};

/* Pieces that names are built from: the keywords, near misses of them and
 * other words of real sensor names. */
const char *const NAME_WORDS[] = {
	"gpu",       "graphics processor",
	"hotspot",   "hot spot",
	"junction",  "temp",
	"die",       "proximity",
	"soc",       "pmu tdie",
	"pmu tdev",  "pmu2 tdie",
	"pmu2 tdev", "hot-spot",
	"hot  spot", "pmu  tdie",
	"gp u",      "graphics  processor",
	"MTR",       "Sensor",
	"tdie",      "NAND",
	"Battery",   " ",
};

enum product_kind { PRODUCT_STRING, PRODUCT_NONE, PRODUCT_NUMBER };

struct service {
	int product;
	std::string name;
	bool has_temp;
	double temp;
	uint32_t page = 0xFF00;
	uint32_t usage = 5;
	unsigned repeat = 1;
};

struct machine {
	std::vector<service> services;
	bool fault_dlopen = false, fault_client = false, fault_dictionary = false;
	bool fault_services = false;
	bool fault_number[2] = {false, false};
	std::vector<std::string> fault_dlsym;
	std::set<unsigned long> fault_calls;
	unsigned long fault_from = 0; /* 0: none */
};

/* Names of real sensors, one for each class and some for none. */
const char *const PLAIN_NAMES[] = {
	"GPU MTR Temp Sensor1",
	"GPU Hotspot",
	"Graphics Processor Junction",
	"gpu die 2",
	"SOC MTR Temp Sensor0",
	"PMU tdie1",
	"PMU2 tdev3",
	"NAND CH0 temp",
};

/* A Mac gives every name as UTF-8: the bytes past ASCII of a made name are
 * taken as Latin-1 characters, two bytes each. */
std::string as_utf8(const std::string &bytes)
{
	std::string name;
	for (char c : bytes) {
		auto b = static_cast<unsigned char>(c);
		if (b < 0x80) {
			name += c;
			continue;
		}
		name += static_cast<char>(0xC0 | b >> 6);
		name += static_cast<char>(0x80 | (b & 0x3F));
	}
	return name;
}

std::string make_name(FuzzedDataProvider &in)
{
	if (in.ConsumeIntegralInRange(0, 2) == 0)
		return in.PickValueInArray(PLAIN_NAMES);
	std::string name;
	int pieces = in.ConsumeIntegralInRange(0, 6);
	for (int i = 0; i < pieces; i++) {
		switch (in.ConsumeIntegralInRange(0, 3)) {
		case 0: {
			std::string word = in.PickValueInArray(NAME_WORDS);
			/* Any mix of cases. */
			for (char &c : word)
				if (c >= 'a' && c <= 'z' && in.ConsumeBool())
					c = static_cast<char>(c - 'a' + 'A');
			name += word;
			break;
		}
		case 1:
			name += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 8));
			break;
		case 2:
			name.append(in.ConsumeIntegralInRange<size_t>(0, 300), 'x');
			break;
		default:
			name.push_back(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
			break;
		}
	}
	return as_utf8(name);
}

/* A value a Mac can report: NaN, or a 16.16 fixed-point level over 65536
 * (the level 0x80000000 is the NaN). Values only a fake source gives, such
 * as -0.0 and infinities, are the core tests' business. */
double make_temperature(FuzzedDataProvider &in)
{
	const double step = 1.0 / 65536;
	const double special[] = {
		0.0, 115.0,          115.0 + step,    115.0 - step, step, -step,
		NAN, 32768.0 - step, -32768.0 + step, 10.0,         48.0, 52.5,
	};
	int32_t level;
	switch (in.ConsumeIntegralInRange(0, 5)) {
	case 0:
	case 1:
		return in.PickValueInArray(special);
	case 2:
		level = in.ConsumeIntegralInRange<int32_t>(INT32_MIN + 1, INT32_MAX);
		break;
	default:
		level = in.ConsumeIntegralInRange<int32_t>(-20 * 65536, 130 * 65536);
		break;
	}
	return level * step;
}

machine make_machine(FuzzedDataProvider &in)
{
	machine m;
	switch (in.ConsumeIntegralInRange(0, 15)) {
	case 0:
		m.fault_dlopen = true;
		break;
	case 1:
		m.fault_dlsym.push_back(in.PickValueInArray(HID_FUNCTIONS));
		break;
	case 2:
		m.fault_dlsym.push_back(in.ConsumeRandomLengthString(40));
		break;
	case 3:
		m.fault_client = true;
		break;
	case 4:
		m.fault_number[0] = true;
		break;
	case 5:
		m.fault_number[1] = true;
		break;
	case 6:
		m.fault_dictionary = true;
		break;
	case 7:
		m.fault_services = true;
		break;
	default:
		break;
	}
	int calls = in.ConsumeIntegralInRange(0, 12) - 9; /* mostly none */
	for (int i = 0; i < calls; i++)
		m.fault_calls.insert(in.ConsumeIntegralInRange(1ul, 60ul));
	if (in.ConsumeIntegralInRange(0, 15) == 0)
		m.fault_from = in.ConsumeIntegralInRange(1ul, 200ul);

	unsigned total = 0;
	int lines = in.ConsumeIntegralInRange(0, 24);
	for (int i = 0; i < lines && total < 700; i++) {
		service s;
		int kind = in.ConsumeIntegralInRange(0, 9);
		s.product = kind == 0 ? PRODUCT_NONE : kind == 1 ? PRODUCT_NUMBER : PRODUCT_STRING;
		if (s.product == PRODUCT_STRING)
			s.name = make_name(in);
		s.has_temp = in.ConsumeIntegralInRange(0, 9) != 0;
		if (s.has_temp)
			s.temp = make_temperature(in);
		if (in.ConsumeIntegralInRange(0, 9) == 0) {
			s.page = in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : 0xFF00;
			s.usage = in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : 4;
		}
		/* Sometimes many alike, around the 512 the run visits. */
		static const unsigned many[] = {2, 100, 511, 512, 513, 600};
		switch (in.ConsumeIntegralInRange(0, 15)) {
		case 0:
			s.repeat = in.PickValueInArray(many);
			break;
		case 1:
			s.repeat = in.ConsumeIntegralInRange(1u, 600u);
			break;
		default:
			break;
		}
		total += s.repeat;
		m.services.push_back(s);
	}
	return m;
}

std::string temperature_text(double t)
{
	if (isnan(t))
		return "nan";
	char text[64];
	snprintf(text, sizeof text, "%.17g", t); /* exact: 17 digits round-trip */
	return text;
}

std::string profile_text(const machine &m)
{
	std::string p;
	if (m.fault_dlopen)
		p += "fault dlopen\n";
	for (const std::string &name : m.fault_dlsym)
		p += "fault dlsym=" + fuzz_profile::quoted(name) + "\n";
	if (m.fault_client)
		p += "fault client\n";
	for (int i = 0; i < 2; i++)
		if (m.fault_number[i])
			p += "fault number=" + std::to_string(i + 1) + "\n";
	if (m.fault_dictionary)
		p += "fault dictionary\n";
	if (m.fault_services)
		p += "fault services\n";
	for (unsigned long n : m.fault_calls)
		p += "fault call=" + std::to_string(n) + "\n";
	if (m.fault_from != 0)
		p += "fault from=" + std::to_string(m.fault_from) + "\n";

	for (const service &s : m.services) {
		p += "hid product=";
		if (s.product == PRODUCT_STRING)
			p += fuzz_profile::quoted(s.name);
		else
			p += s.product == PRODUCT_NONE ? "none" : "number";
		p += " temp=" + (s.has_temp ? temperature_text(s.temp) : std::string("none"));
		p += " page=" + std::to_string(s.page) + " usage=" + std::to_string(s.usage);
		p += " repeat=" + std::to_string(s.repeat) + "\n";
	}
	return p;
}

/* The run as the rules describe it, over the machine as the simulator
 * presents it: fallible calls are numbered in call order, and the profile's
 * faults decide which of them fail. */
struct expected_run {
	const machine &m;
	unsigned long calls = 0;
	int number_creates = 0;

	explicit expected_run(const machine &machine_) : m(machine_)
	{}

	bool fails(bool named)
	{
		calls++;
		return named || m.fault_calls.count(calls) != 0 ||
		       (m.fault_from != 0 && calls >= m.fault_from);
	}

	std::string line()
	{
		model::tally core, hotspot, soc;
		const char *status = run(&core, &hotspot, &soc);
		std::string text = "{\"gpu_core_c\":" + value(core) +
		                   ",\"gpu_hotspot_c\":" + value(hotspot) +
		                   ",\"soc_c\":" + value(soc);
		text += ",\"gpu_sensors\":" + std::to_string(core.count + hotspot.count) +
		        ",\"soc_sensors\":" + std::to_string(soc.count) + ",\"status\":\"" +
		        status + "\"}\n";
		return text;
	}

	static std::string value(const model::tally &t)
	{
		if (!t.any)
			return "null";
		char text[400];
		snprintf(text, sizeof text, "%.2f", t.max);
		return text;
	}

	const char *run(model::tally *core, model::tally *hotspot, model::tally *soc)
	{
		if (fails(m.fault_dlopen))
			return "iokit_unavailable";
		bool symbol_missing = false;
		for (const char *function : HID_FUNCTIONS) { /* all six are looked up */
			bool named = false;
			for (const std::string &name : m.fault_dlsym)
				named = named || name == function;
			symbol_missing = fails(named) || symbol_missing;
		}
		if (symbol_missing)
			return "iohid_symbols_unavailable";
		if (fails(m.fault_client))
			return "iohid_client_unavailable";
		bool page_failed = fails(m.fault_number[0]);
		bool usage_failed = fails(m.fault_number[1]); /* made even when the first failed */
		if (page_failed || usage_failed)
			return "matching_failed";
		if (fails(m.fault_dictionary))
			return "matching_failed";
		if (fails(m.fault_services))
			return "sensors_unavailable";

		/* The services that match page 0xFF00 and usage 5, in order. */
		std::vector<const service *> listed;
		for (const service &s : m.services)
			if (s.page == 0xFF00 && s.usage == 5)
				for (unsigned k = 0; k < s.repeat; k++)
					listed.push_back(&s);
		size_t visited = listed.size() < 512 ? listed.size() : 512;
		for (size_t i = 0; i < visited; i++) {
			const service &s = *listed[i];
			if (fails(false) || s.product == PRODUCT_NONE) /* the "Product" property */
				continue;
			/* A number property, a failed conversion and a name of 256
			 * bytes or more all give the empty name. */
			std::string name;
			if (s.product == PRODUCT_STRING && !fails(false) && s.name.size() < 256)
				name = s.name;
			model::name_class c = model::classify(name);
			if (c == model::NONE)
				continue;
			if (fails(false) || !s.has_temp) /* the temperature event */
				continue;
			if (!model::within(s.temp, 0.0, 115.0))
				continue;
			if (c == model::GPU_CORE)
				core->add(s.temp);
			else if (c == model::GPU_HOTSPOT)
				hotspot->add(s.temp);
			else
				soc->add(s.temp);
		}
		return core->any || hotspot->any || soc->any ? "ok"
		                                             : "no_readable_gpu_or_soc_sensor";
	}
};

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzedDataProvider in(data, size);
	const machine m = make_machine(in);
	const std::string profile = profile_text(m);

	const std::string got = run_on_machine(profile, hid_run);
	const char *wrong = parse_hid_output(got.data(), got.size(), nullptr);
	expected_run model_run(m);
	check_run(profile, got, wrong, model_run.line(), model_run.calls);
	return 0;
}
