/*
 * Turns a seed into the profile text of a random simulated machine. generate_machine hands one
 * random_source by reference to the steps for identity, services and keys, each appending lines to
 * the same string, and adds faults to about a quarter of the machines. Every draw advances the
 * shared state, so a seed gives the same text again, but adding, dropping or reordering a draw
 * changes what follows it. Names and codes can hold any awkward byte because they reach the
 * profile through quoted.
 */
#include "machine_generator.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <vector>

#include "gpu_keys.h"
#include "hex.h"

namespace {

/* splitmix64: the same numbers on every platform and library. */
struct random_source {
	uint64_t state;
	uint64_t next()
	{
		// The unsigned sums and products are meant to wrap at 64 bits. Any seed will do, 0
		// included, since the constant is added before mixing.
		uint64_t z = (state += 0x9E3779B97F4A7C15u);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
		return z ^ (z >> 31);
	}
	size_t below(size_t n)
	{
		// n must not be 0. The result runs from 0 to n - 1.
		return static_cast<size_t>(next() % n);
	}
	bool percent(unsigned p)
	{
		// Uses up one draw whatever p is; 0 gives false and 100 gives true.
		return below(100) < p;
	}
	template <typename T, size_t N>
	const T &pick(const T (&items)[N])
	{
		// Entries are equally likely, so an entry listed more than once in a table comes up more
		// often.
		return items[below(N)];
	}
};

const char *const NAMES[] = {
	"GPU MTR Temp Sensor1",
	"GPU Hotspot",
	"gpu junction 2",
	"Graphics Processor proximity",
	"GPU",
	"gPu HOT SPOT",
	"SOC MTR Temp Sensor0",
	"PMU tdie1",
	"pmu2 TDEV4",
	"NAND CH0 temp",
	"Battery",
	"",
	"gas gauge",
	"PMU TP3w",
};

/* Characters that a name may hold and a profile must escape, or that a
 * careless reader would stop at; a Mac gives every name as UTF-8. */
struct piece {
	const char *bytes;
	// Kept beside the bytes because one piece is a zero byte, which a search for the terminator
	// would measure as empty.
	size_t length;
};
const piece ODD_CHARACTERS[] = {
	{"\"", 1},
	{"\\", 1},
	{"#", 1},
	{"\0", 1},
	{"\x01", 1},
	{"\n", 1},
	{"\r", 1},
	{"\t", 1},
	{"\x7f", 1},
	{"\xc3\xbf", 2},
	{"\xe2\x82\xac", 3},
	{"\xf0\x9f\x98\x80", 4},
	{" ", 1},
	{"=", 1},
	{"x", 1},
};

/* Lengths around the 255 bytes hidthermal reads, and below the 1023 the
 * capture keeps whole. */
const size_t LONG_LENGTHS[] = {254, 255, 256, 257, 300, 511, 1000, 1023};

/* Values a Mac can report (a 16.16 level over 65536) at the bounds the
 * probe applies and the ends of the level's range, in several spellings. */
const char *const TEMPERATURES[] = {
	"0",
	"0.0",
	"115",
	"115.0000152587890625",
	"114.9999847412109375",
	"-0.0000152587890625",
	"0.0000152587890625",
	"32767.9999847412109375",
	"-32767.9999847412109375",
	"nan",
	"none",
	"48.25",
	"10",
	"9.9999847412109375",
	"0.100006103515625",
	"1.52587890625e-5",
	"1E2",
	"007.50",
};

// "exchange=" is incomplete on its own; generate_machine appends the number when it writes the
// line.
const char *const FAULTS[] = {
	"dlopen",
	"dlsym=IOHIDEventSystemClientCreate",
	"dlsym=IOHIDEventSystemClientSetMatching",
	"dlsym=IOHIDEventSystemClientCopyServices",
	"dlsym=IOHIDServiceClientCopyProperty",
	"dlsym=IOHIDServiceClientCopyEvent",
	"dlsym=IOHIDEventGetFloatValue",
	"dlsym=CFRelease",
	"client",
	"number=1",
	"number=2",
	"dictionary",
	"services",
	"exchange=",
};

/* The key count answering otherwise than with the number of keys. */
const char *const KEY_COUNT_ANSWERS[] = {
	"type=ui32 bytes=00000005 info=fail",
	"type=ui32 bytes=00000005 info=short",
	"type=ui32 bytes=00000005 info=result:1",
	"type=ui32 bytes=00000005 info=result:0x84",
	"type=ui32 bytes=00000005 read=fail",
	"type=ui32 bytes=00000005 read=short",
	"type=ui32 bytes=00000005 read=result:0x85",
	"type=ui32 bytes=00000005 size=33",
	"type=ui32 bytes=0005",
	"type=ui16 bytes=0005",
	"type=ui32 bytes=\"\"",
};

/* Identity strings: plain, empty, odd bytes (never a zero byte), 255 bytes. */
const char *const IDENTITIES[] = {
	"Mac14,2", "Mac15,8",        "26.0.1",           "25A362",
	"",        "a \"b\" \\c #d", "\x01\x7f\xff\xfe", "MacBookPro18,3",
};

// Four characters and a terminator each. Repeating "flt " and "sp78" raises their share to 3 and 2
// in 11. One entry is all zero bytes, so users must take 4 characters by count.
const char TYPES[][5] = {"flt ",     "flt ", "flt ", "sp78", "sp78",
                         "ui32",     "ui8 ", "fl t", "SP78", "\x00\x00\x00\x00",
                         "\xff\"#\\"};
const char *const MODES[] = {"fail",        "short",       "result:0",  "result:1",
                             "result:0x84", "result:0x85", "result:255"};
const unsigned SIZES[] = {0, 1, 2, 3, 4, 5, 31, 32, 33, 200, 255};
const float FLOATS[] = {45.5f, 10.0f, 9.99999f, 115.0f, 115.00001f, -0.0f, 0.0f, 1e-40f, 3e38f};
const unsigned SP78[] = {0x0a00, 0x09ff, 0x7300, 0x7301, 0x7fff, 0x8000, 0x2d80, 0xffff};

std::string hex(const uint8_t *bytes, size_t n)
{
	// The quotes keep a value of no bytes visible as "" in the line.
	return "\"" + hex_digits(bytes, n) + "\"";
}

/* The start of the character that holds byte at of name. */
size_t character_start(const std::string &name, size_t at)
{
	// Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx. The end of the name is
	// already a boundary and is returned as it is.
	while (at > 0 && at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
		at--;
	return at;
}

std::string random_name(random_source &r)
{
	std::string name = r.pick(NAMES);
	// Two names in five get one to three extra characters. Each position is moved back to the
	// start of a character, so an insertion never splits one and the name stays UTF-8.
	for (size_t odd = r.percent(40) ? 1 + r.below(3) : 0; odd > 0; odd--) {
		const piece &odd_piece = r.pick(ODD_CHARACTERS);
		name.insert(character_start(name, r.below(name.size() + 1)), odd_piece.bytes,
		            odd_piece.length);
	}
	if (r.percent(8)) {
		size_t length = r.pick(LONG_LENGTHS);
		// The last piece can carry the name up to 3 bytes past length, which the cut below takes
		// back.
		while (name.size() < length) {
			if (r.percent(90)) {
				name += 'y';
				continue;
			}
			const piece &odd_piece = r.pick(ODD_CHARACTERS);
			name.append(odd_piece.bytes, odd_piece.length);
		}
		/* Cut at a whole character, then fill up to the length. */
		name.resize(character_start(name, length));
		// For length 255 with a four-byte character at bytes 253-256, the cut leaves 253 bytes and
		// two "y" bring the name to exactly 255.
		name.resize(length, 'y');
	}
	return name;
}

std::string random_temperature(random_source &r)
{
	if (r.percent(60))
		return r.pick(TEMPERATURES);
	/* A level around the accepted range, or any level but the one that
	 * reads as NaN; written with more digits than it needs. */
	int64_t level = static_cast<int64_t>(r.below(size_t{200} * 65536)) - int64_t{50} * 65536;
	// The level drawn above lies from -50 degrees to just under 150. Half of the time it gives way
	// to any 32-bit level except INT32_MIN, which would be -32768 and outside the range a profile
	// accepts.
	if (r.percent(50)) {
		do
			level = static_cast<int32_t>(static_cast<uint32_t>(r.next()));
		while (level == INT32_MIN);
	}
	char text[40];
	// 17 significant digits are enough for a double to read back unchanged, and dividing a 32-bit
	// level by 65536 is exact.
	snprintf(text, sizeof text, "%.17g", static_cast<double>(level) / 65536);
	return text;
}

void add_services(random_source &r, std::string &profile)
{
	// One machine in 25 aims for 500 to 619 services, the others for 0 to 13.
	size_t count = r.percent(4) ? 500 + r.below(120) : r.below(14);
	for (size_t i = 0; i < count;) {
		std::string line = "hid product=";
		unsigned kind = static_cast<unsigned>(r.below(10));
		line += kind == 0 ? "none" : kind == 1 ? "number" : quoted(random_name(r));
		line += " temp=" + random_temperature(r);
		if (r.percent(8))
			line += r.percent(50) ? " page=0xff0c usage=4" : " page=65280 usage=6";
		size_t repeat = r.percent(10) ? 1 + r.below(count > 100 ? 200 : 3) : 1;
		if (repeat > 1)
			line += " repeat=" + std::to_string(repeat);
		profile += line + "\n";
		// Advances by services, not lines, so the last repeat can overshoot: a count of 13 can end
		// at 15, and one of 619 at 818.
		i += repeat;
	}
}

std::string random_value(random_source &r, const std::string &type)
{
	uint8_t bytes[32];
	// From 0 to 32 bytes, and only the first n are filled. The typed branches below may start from
	// a smaller n, so they write every byte they then count.
	size_t n = r.below(33);
	for (size_t i = 0; i < n; i++)
		bytes[i] = static_cast<uint8_t>(r.next());
	// The other 15 in 100 keep random bytes, whose length need not suit the type.
	if (type == "flt " && r.percent(85)) {
		float value = r.pick(FLOATS);
		if (r.percent(15)) {
			uint32_t special[] = {0x7fc00000u, 0x7f800000u, 0xff800000u, 0x7f800001u};
			// Copied as bits, because these patterns are NaNs and infinities that must reach the
			// profile exactly.
			memcpy(&value, &special[r.below(4)], sizeof value);
		}
		memcpy(bytes, &value, 4);
		n = 4;
	} else if (type == "sp78" && r.percent(85)) {
		unsigned v = r.pick(SP78);
		// High byte first: 0x2d80 is written as 2d80.
		bytes[0] = static_cast<uint8_t>(v >> 8);
		bytes[1] = static_cast<uint8_t>(v);
		n = 2;
	}
	return hex(bytes, n);
}

std::string random_key_code(random_source &r)
{
	static const char alphabet[] = "0123456789ABCDEFGHabcdefghpsTt";
	static const char other_first[] = {'B', 'F', '#', '\0', 'S'};
	std::string code;
	do {
		// assign starts the code afresh on each pass, so a retry still ends with four characters.
		// Codes equal to "#KEY" are drawn again, as add_keys writes that key itself with an answer
		// of its own.
		code.assign(1, r.percent(20) ? r.pick(other_first) : r.percent(50) ? 'T' : 't');
		for (int i = 0; i < 3; i++)
			code += r.percent(90) ? alphabet[r.below(sizeof alphabet - 1)]
			                      : static_cast<char>(r.next());
	} while (code == "#KEY");
	return code;
}

void add_keys(random_source &r, std::string &profile)
{
	// Three machines in ten state the service; the rest leave the line out.
	unsigned service = static_cast<unsigned>(r.below(10));
	if (service == 0)
		profile += "smc service=absent\n";
	else if (service == 1)
		profile += "smc service=refused\n";
	else if (service == 2)
		profile += "smc service=present\n";

	// A set keeps the codes distinct, and a repeated draw simply leads to another. At most 13 of
	// the 46 GPU keys are wanted, so the first loop can finish.
	std::set<std::string> codes;
	size_t gpu = r.below(14), other = r.below(9);
	while (codes.size() < gpu)
		codes.insert(GPU_KEYS[r.below(GPU_KEY_COUNT)]);
	while (codes.size() < gpu + other)
		codes.insert(random_key_code(r));
	/* In an order of their own: the controller's index order is the profile's. */
	std::vector<std::string> lines;
	for (const std::string &code : codes) {
		std::string type(r.pick(TYPES), 4);
		std::string line = "smc key=" + quoted(code) + " type=" + quoted(type);
		line += " bytes=" + random_value(r, type);
		// Drawn without regard to the bytes above, so the stated size can disagree with the
		// value's real length.
		if (r.percent(25))
			line += " size=" + std::to_string(r.pick(SIZES));
		if (r.percent(25))
			line += std::string(" info=") + r.pick(MODES);
		if (r.percent(25))
			line += std::string(" read=") + r.pick(MODES);
		lines.push_back(line);
	}
	if (r.percent(10)) {
		lines.push_back(std::string("smc key=\"#KEY\" ") + r.pick(KEY_COUNT_ANSWERS));
	}
	// A Fisher-Yates shuffle, needed because the set yields its codes sorted. It is written out
	// since the order std::shuffle gives may differ between libraries.
	for (size_t i = lines.size(); i > 1; i--)
		std::swap(lines[i - 1], lines[r.below(i)]);
	for (const std::string &line : lines)
		profile += line + "\n";
}

void add_identity(random_source &r, std::string &profile)
{
	if (r.percent(30))
		return;
	profile += "mac";
	// Each field is left out one time in four, so a bare "mac" line can result.
	for (const char *field : {"model", "version", "build"}) {
		if (r.percent(25))
			continue;
		std::string value = r.pick(IDENTITIES);
		if (r.percent(5))
			value = std::string(255, 'M');
		profile += std::string(" ") + field + "=" + quoted(value);
	}
	profile += "\n";
}

} /* namespace */

std::string quoted(const std::string &bytes)
{
	std::string text = "\"";
	char escape[5];
	for (char c : bytes) {
		if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
			text += c;
		} else {
			// The cast stops a byte such as 0xc3 from being widened to a negative number, whose
			// hex form would not fit. Exactly two digits are written, so a letter or digit that
			// follows is not read as part of the escape.
			snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
			text += escape;
		}
	}
	return text + "\"";
}

std::string generate_machine(uint64_t seed)
{
	random_source r{seed};
	std::string profile = "# generated machine, seed " + std::to_string(seed) + "\n";
	add_identity(r, profile);
	add_services(r, profile);
	add_keys(r, profile);
	if (r.percent(25)) {
		std::set<std::string> faults;
		// Draws until the set holds one or two different faults, so no fault is written twice.
		for (size_t n = 1 + r.below(2); faults.size() < n;)
			faults.insert(r.pick(FAULTS));
		// Only "exchange=" takes a number, from 1 to 60, and only then is one drawn.
		for (const std::string &fault : faults)
			profile += "fault " + fault +
			           (fault == "exchange=" ? std::to_string(1 + r.below(60)) : "") +
			           "\n";
	}
	return profile;
}
