/* The whole keythermal run, in process, on a simulated controller built
 * from the fuzz input: a service that is there, missing or refusing, keys
 * of the GPU table and others, any types, sizes and value bytes, replies
 * that fail, come short or carry a result code, and faults in any platform
 * call. Each run must print exactly the line a plain model of the rules
 * expects, pass the output grammar, make no caller fault and leave nothing
 * held. */
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "fuzz_profile.h"
#include "gpu_keys.h"
#include "models.h"
#include "output_grammar.h"
#include "smc_run.h"
#include "whole_run.h"

namespace {

const char *const TYPES[] = {"flt ", "sp78", "flt\0", "SP78", "sp87", "ui16", "fpe2", " tlf"};

enum reply_mode { MODE_OK, MODE_FAIL, MODE_SHORT, MODE_RESULT };

struct reply {
	int mode = MODE_OK;
	unsigned result = 0;
};

struct key {
	std::string code;  /* four bytes */
	std::string type;  /* four bytes */
	std::string bytes; /* 0 to 32 */
	bool size_given = false;
	unsigned size = 0;
	reply info, read;
};

enum service_state { SERVICE_PRESENT, SERVICE_ABSENT, SERVICE_REFUSED };

struct controller {
	int service = SERVICE_PRESENT;
	std::vector<key> keys;
	std::set<unsigned long> fault_calls;
	unsigned long fault_from = 0; /* 0: none */
};

reply make_reply(FuzzedDataProvider &in)
{
	reply r;
	switch (in.ConsumeIntegralInRange(0, 11)) {
	case 0:
		r.mode = MODE_FAIL;
		break;
	case 1:
		r.mode = MODE_SHORT;
		break;
	case 2:
		r.mode = MODE_RESULT;
		r.result = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(1u, 255u);
		break;
	default:
		break;
	}
	return r;
}

std::string make_code(FuzzedDataProvider &in)
{
	std::string code = in.PickValueInArray(GPU_KEYS);
	switch (in.ConsumeIntegralInRange(0, 7)) {
	case 0: /* the same letters in another case: another key */
		for (char &c : code)
			if (in.ConsumeBool())
				c = static_cast<char>(c >= 'a' && c <= 'z'   ? c - 32
				                      : c >= 'A' && c <= 'Z' ? c + 32
				                                             : c);
		break;
	case 1:
		code = in.ConsumeBytesAsString(4);
		break;
	default:
		break;
	}
	code.resize(4, '\0');
	return code;
}

std::string float_bytes(float value)
{
	unsigned char b[4];
	memcpy(b, &value, 4); /* this machine, like the controller, is little-endian */
	return std::string(reinterpret_cast<const char *>(b), 4);
}

key make_key(FuzzedDataProvider &in)
{
	key k;
	k.code = make_code(in);
	k.type = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeBytesAsString(4)
	                                              : std::string(in.PickValueInArray(TYPES), 4);
	k.type.resize(4, '\0');
	switch (in.ConsumeIntegralInRange(0, 3)) {
	case 0:
		k.bytes = float_bytes(in.ConsumeFloatingPointInRange(-20.0f, 130.0f));
		break;
	case 1: {
		int16_t v = in.ConsumeIntegralInRange<int16_t>(-2 * 256, INT16_MAX);
		k.bytes = {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
		break;
	}
	default:
		k.bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 32));
		break;
	}
	if (in.ConsumeIntegralInRange(0, 5) == 0) {
		k.size_given = true;
		static const unsigned sizes[] = {0, 1, 2, 4, 32, 33, 255};
		k.size = in.ConsumeBool() ? in.PickValueInArray(sizes)
		                          : in.ConsumeIntegralInRange(0u, 255u);
	}
	k.info = make_reply(in);
	k.read = make_reply(in);
	return k;
}

controller make_controller(FuzzedDataProvider &in)
{
	controller c;
	switch (in.ConsumeIntegralInRange(0, 9)) {
	case 0:
		c.service = SERVICE_ABSENT;
		break;
	case 1:
		c.service = SERVICE_REFUSED;
		break;
	default:
		break;
	}
	int calls = in.ConsumeIntegralInRange(0, 12) - 9; /* mostly none */
	for (int i = 0; i < calls; i++)
		c.fault_calls.insert(in.ConsumeIntegralInRange(1ul, 100ul));
	if (in.ConsumeIntegralInRange(0, 15) == 0)
		c.fault_from = in.ConsumeIntegralInRange(1ul, 100ul);

	int count = in.ConsumeIntegralInRange(0, 50);
	std::set<std::string> codes;
	for (int i = 0; i < count; i++) {
		key k = make_key(in);
		if (codes.insert(k.code).second) /* a key is listed once */
			c.keys.push_back(k);
	}
	return c;
}

std::string hex(const std::string &bytes)
{
	std::string out;
	for (char c : bytes) {
		char pair[3];
		snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
		out += pair;
	}
	return out;
}

std::string mode_text(const reply &r)
{
	switch (r.mode) {
	case MODE_FAIL:
		return "fail";
	case MODE_SHORT:
		return "short";
	case MODE_RESULT:
		return "result:" + std::to_string(r.result);
	default:
		return "ok";
	}
}

std::string profile_text(const controller &c)
{
	static const char *const service_words[] = {"present", "absent", "refused"};
	std::string p = std::string("smc service=") + service_words[c.service] + "\n";
	for (unsigned long n : c.fault_calls)
		p += "fault call=" + std::to_string(n) + "\n";
	if (c.fault_from != 0)
		p += "fault from=" + std::to_string(c.fault_from) + "\n";
	for (const key &k : c.keys) {
		p += "smc key=" + fuzz_profile::quoted(k.code) +
		     " type=" + fuzz_profile::quoted(k.type) + " bytes=\"" + hex(k.bytes) + "\"";
		if (k.size_given)
			p += " size=" + std::to_string(k.size);
		p += " info=" + mode_text(k.info) + " read=" + mode_text(k.read) + "\n";
	}
	return p;
}

/* The run as the rules describe it, over the controller as the simulator
 * presents it: fallible calls are numbered in call order, and the faults
 * decide which of them fail. */
struct expected_run {
	const controller &c;
	unsigned long calls = 0;

	explicit expected_run(const controller &controller_) : c(controller_)
	{}

	bool fails()
	{
		calls++;
		return c.fault_calls.count(calls) != 0 ||
		       (c.fault_from != 0 && calls >= c.fault_from);
	}

	const key *find(const char *code) const
	{
		for (const key &k : c.keys)
			if (k.code == std::string(code, 4))
				return &k;
		return nullptr;
	}

	/* One exchange with the controller: whether the program may use the
	 * reply. A missing key answers with a nonzero result code. */
	bool exchange(const key *k, const reply &r)
	{
		if (fails() || k == nullptr)
			return false;
		if (r.mode == MODE_FAIL || r.mode == MODE_SHORT)
			return false;
		return r.mode == MODE_OK || r.result == 0;
	}

	std::string line()
	{
		bool dictionary = !fails(); /* IOServiceMatching */
		bool found = !fails() && dictionary && c.service != SERVICE_ABSENT; /* the lookup */
		if (!found)
			return "{\"status\":\"apple_smc_unavailable\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n";
		if (fails() || c.service == SERVICE_REFUSED) /* the open */
			return "{\"status\":\"apple_smc_access_unavailable\",\"gpu_smc_c\":null,"
			       "\"gpu_sensor_count\":0}\n";

		model::tally gpu;
		for (const char *code : GPU_KEYS) {
			const key *k = find(code);
			if (!exchange(k, k != nullptr ? k->info : reply()))
				continue;
			unsigned size =
				k->size_given ? k->size : static_cast<unsigned>(k->bytes.size());
			if (size < 1 || size > 32)
				continue;
			if (!exchange(k, k->read))
				continue;
			uint8_t bytes[32] = {};
			for (size_t i = 0; i < k->bytes.size(); i++)
				bytes[i] = static_cast<uint8_t>(k->bytes[i]);
			double t;
			if (!model::decode(size, k->type.data(), bytes, &t) ||
			    !model::within(t, 10.0, 115.0))
				continue;
			gpu.add(t);
		}
		if (!gpu.any)
			return "{\"status\":\"gpu_smc_not_exposed\",\"gpu_smc_c\":null,\"gpu_sensor_count\":0}\n";
		char text[200];
		snprintf(text, sizeof text,
		         "{\"status\":\"ok\",\"gpu_smc_c\":%.2f,\"gpu_sensor_count\":%u}\n",
		         gpu.max, gpu.count);
		return text;
	}
};

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzedDataProvider in(data, size);
	const controller c = make_controller(in);
	const std::string profile = profile_text(c);

	const std::string got = run_on_machine(profile, smc_run);
	const char *wrong = parse_smc_output(got.data(), got.size(), nullptr);
	expected_run model_run(c);
	check_run(profile, got, wrong, model_run.line(), model_run.calls);
	return 0;
}
