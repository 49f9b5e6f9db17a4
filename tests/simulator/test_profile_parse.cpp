/* The profile reader: what each directive sets, and every way a line is
 * rejected, with its line number. */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "bit_patterns.h"
#include "sim_machine.h"
#include "src/profile.h"

namespace {

// Holds one parse from start to end: the constructor runs it, the tests read the fields directly,
// and the destructor frees the profile. Keep each one as a local in its test, since pointers taken
// from profile, such as the service array, are to be used only while it is in scope.
struct parsed {
	sim_profile profile;
	int status;
	char error[512];
	// The status is stored and not asserted here, so the same helper serves texts that must be
	// read and texts that must be refused. The caller checks status before it looks at the
	// profile.
	explicit parsed(const std::string &text)
	{
		// The profile is uninitialised when it is passed in, so the parser has to set it up even
		// for a text it rejects: the destructor frees it and the rejection test reads its service
		// count. "m.profile" is the name that error messages put before the line number. The size
		// is passed separately, so the text needs no terminator.
		status = sim_profile_parse("m.profile",
		                           reinterpret_cast<const unsigned char *>(text.data()),
		                           text.size(), &profile, error, sizeof error);
	}
	// Runs after a rejected parse as well, so sim_profile_free has to accept what the parser
	// leaves behind on failure.
	~parsed()
	{
		sim_profile_free(&profile);
	}
	// The index is not checked here; callers first assert the service count.
	std::string name(size_t i) const
	{
		return text(profile.services[i].name);
	}
	// A sim_text holds only an offset and a length into the pool of its own profile, so pass it to
	// the parsed object it came from. Building the string from pointer and length keeps zero bytes
	// inside a name.
	std::string text(const sim_text &t) const
	{
		return std::string(reinterpret_cast<const char *>(profile.pool) + t.offset,
		                   t.length);
	}
};

TEST(ProfileParse, HidServicesKeepOrderDefaultsAndRepeat)
{
	// Three lines make five services: one, one, and three from repeat=3. The first line gives
	// neither page nor usage, so service 0 shows the defaults. The third writes the default page
	// in decimal, 65280 being 0xff00, and uses a capital 0X prefix.
	parsed p("hid product=\"GPU Hotspot\" temp=45.5\n"
	         "hid product=none temp=none page=0x1 usage=6\n"
	         "hid product=number temp=-0.5 page=65280 usage=0X5 repeat=3\n");
	ASSERT_EQ(0, p.status) << p.error;
	// Must stop the test on a wrong count, because the checks below index up to service 4 through
	// a bare pointer.
	ASSERT_EQ(5u, p.profile.service_count);
	const sim_hid_service *s = p.profile.services;
	EXPECT_EQ("GPU Hotspot", p.name(0));
	EXPECT_EQ(SIM_PRODUCT_STRING, s[0].product);
	EXPECT_EQ(45.5, s[0].temperature);
	EXPECT_EQ(0xff00u, s[0].page);
	EXPECT_EQ(5u, s[0].usage);
	EXPECT_EQ(SIM_PRODUCT_NONE, s[1].product);
	EXPECT_FALSE(s[1].has_temperature);
	EXPECT_EQ(1u, s[1].page);
	EXPECT_EQ(6u, s[1].usage);
	// Indexes 2 to 4 are the copies made by repeat=3; each must carry all the fields of its line.
	for (size_t i = 2; i < 5; ++i) {
		EXPECT_EQ(SIM_PRODUCT_NUMBER, s[i].product);
		EXPECT_TRUE(s[i].has_temperature);
		EXPECT_EQ(-0.5, s[i].temperature);
		EXPECT_EQ(0xff00u, s[i].page);
		EXPECT_EQ(5u, s[i].usage);
	}
}

/* A Mac reports a temperature as 16.16 fixed point: NaN or a multiple of
 * 1/65536 strictly between -32768 and 32768. Any other value is refused
 * with the nearest one a Mac can report, written out exactly. */
TEST(ProfileParse, TemperaturesAMacCanReport)
{
	// A row with a nearest value expects refusal and its value column is not read; a null there
	// expects acceptance. For example, 23.8 * 65536 is 1559756.8, which rounds to 1559757, and
	// 1559757 / 65536 is the 23.8000030517578125 that the message must offer. That same decimal is
	// accepted in a row of its own.
	const struct {
		const char *temp;
		double value;        /* read, when accepted */
		const char *nearest; /* refused: the nearest value a Mac reports */
	} cases[] = {
		{"nan", NAN, nullptr},
		{"115", 115.0, nullptr},
		{"1.5e2", 150.0, nullptr},
		{"48.25", 48.25, nullptr},
		{"0", 0.0, nullptr},
		{"-40", -40.0, nullptr},
		{"0.0000152587890625", 1.0 / 65536, nullptr},
		{"1.52587890625e-05", 1.0 / 65536, nullptr},
		{"23.8000030517578125", 1559757.0 / 65536, nullptr},
		{"23.800003051757812", 1559757.0 / 65536,
	         nullptr}, /* the shortest that reads back */
		{"32767.9999847412109375", 32767.9999847412109375, nullptr},
		{"-32767.9999847412109375", -32767.9999847412109375, nullptr},
		{"48.123", 0, "48.1230010986328125"},
		{"23.8", 0, "23.8000030517578125"},
		{"0.1", 0, "0.100006103515625"},
		{"115.01", 0, "115.0099945068359375"},
		{"-0.0", 0, "0"},
		{"-0", 0, "0"},
		{"5e-324", 0, "0"},
		{"-1e-300", 0, "0"},
		{"inf", 0, "32767.9999847412109375"},
		{"-inf", 0, "-32767.9999847412109375"},
		{"1e308", 0, "32767.9999847412109375"},
		{"32768", 0, "32767.9999847412109375"},
		{"-32768", 0, "-32767.9999847412109375"},
		{"32767.99999237060546875", 0,
	         "32767.9999847412109375"},                      /* halfway, and no higher */
		{"0.00000762939453125", 0, "0"},                 /* halfway: the even one */
		{"0.00002288818359375", 0, "0.000030517578125"}, /* halfway: the even one */
	};
	for (const auto &c : cases) {
		// All rows share the assertions below, so the trace is what tells which temperature
		// failed.
		SCOPED_TRACE(c.temp);
		parsed p(std::string("# a sensor\nhid product=\"a\" temp=") + c.temp + "\n");
		if (c.nearest) {
			EXPECT_NE(0, p.status);
			EXPECT_EQ(
				std::string("profile m.profile:2: temperature ") + c.temp +
					" is not one a Mac can report (nan, or a multiple of 1/65536 "
					"strictly between -32768 and 32768); the nearest is " +
					c.nearest,
				p.error);
			continue;
		}
		ASSERT_EQ(0, p.status) << p.error;
		double read = p.profile.services[0].temperature;
		// NaN compares unequal to itself, so the equality check below would fail even on a correct
		// read.
		if (isnan(c.value))
			EXPECT_TRUE(isnan(read));
		else
			EXPECT_EQ(c.value, read);
	}
}

TEST(ProfileParse, QuotedNamesHoldEscapedBytes)
{
	// The backslashes pass through two readers: C++ halves them, and the parser then sees
	// a\\b\"c\x00\xc3\xbf#x. A # inside the quotes is part of the name, while the later one starts
	// a comment whose unpaired quote must not count as unterminated. In the third name C++ itself
	// produces the tab, so the parser meets a raw tab byte.
	parsed p("hid product=\"a\\\\b\\\"c\\x00\\xc3\\xbf#x\" temp=1 # comment \"ignored\n"
	         "hid product=\"\" temp=2\n"
	         "hid product=\"tab\there\" temp=3\n");
	ASSERT_EQ(0, p.status) << p.error;
	ASSERT_EQ(3u, p.profile.service_count);
	// The explicit length of 10 is needed because the name has a zero byte in the middle; without
	// it the expected string would end after the c.
	EXPECT_EQ(std::string("a\\b\"c\0\xc3\xbf#x", 10), p.name(0));
	EXPECT_EQ("", p.name(1));
	EXPECT_EQ("tab\there", p.name(2));
}

/* A Mac decodes a Product that is not UTF-8 as MacRoman and drops a leading
 * byte-order mark; a name that would arrive otherwise is refused with the
 * name a Mac gives and its size. */
TEST(ProfileParse, ProductNamesAMacCanGive)
{
	// Sized so that the last row gives a round count: 9 bytes of "GPU Temp ", 2 for the decoded
	// \xff and 245 here make 256. The message prints only the start of such a long name but must
	// still state the full size.
	const std::string long_tail(245, 'a');
	const struct {
		std::string product; /* as quoted in the profile */
		std::string refusal; /* after "product \"...\" ", or empty when read */
	} cases[] = {
		{"GPU \\xc3\\xa9 \\xe2\\x82\\xac", ""},
		{"\\xef\\xbb\\xbf",
	         "starts with a byte-order mark, which a Mac drops: it gives \"\" (0 bytes)"},
		{"GPU \\xef\\xbb\\xbf", ""},
		{"\\xef\\xbb\\xbfGPU",
	         "starts with a byte-order mark, which a Mac drops: it gives \"GPU\" (3 bytes)"},
		{"GPU \\xff",
	         "is not UTF-8: a Mac decodes it as MacRoman and gives \"GPU \\xcb\\x87\" (6 bytes)"},
		{"\\x80\\xca\\xdb\\xf0",
	         "is not UTF-8: a Mac decodes it as MacRoman and gives "
	         "\"\\xc3\\x84\\xc2\\xa0\\xe2\\x82\\xac\\xef\\xa3\\xbf\" (10 bytes)"},
		{"\\xef\\xbb\\xbf\\xc3",
	         "is not UTF-8: a Mac decodes it as MacRoman and gives "
	         "\"\\xc3\\x94\\xc2\\xaa\\xc3\\xb8\\xe2\\x88\\x9a\" (9 bytes)"},
		{"GPU Temp \\xff" + long_tail,
	         "is not UTF-8: a Mac decodes it as MacRoman and gives \"GPU Temp \\xcb\\x87" +
	                 std::string(200 - 5 - 16, 'a') + "\"... (256 bytes)"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.product);
		parsed p("hid product=\"" + c.product + "\" temp=1\n");
		if (c.refusal.empty()) {
			EXPECT_EQ(0, p.status) << p.error;
			continue;
		}
		EXPECT_NE(0, p.status);
		std::string error = p.error;
		// Finds the quote and space that close the echoed product, searching from just after its
		// opening quote. What follows is the reason, which may hold quotes of its own, so the
		// first match is the one wanted. The echoed product itself is not compared.
		std::string::size_type at =
			error.find("\" ", strlen("profile m.profile:1: product \""));
		ASSERT_NE(std::string::npos, at) << error;
		// A find result of 0 means that the message begins with this prefix, not merely that it
		// contains it.
		EXPECT_EQ(0u, error.find("profile m.profile:1: product \"")) << error;
		EXPECT_EQ(c.refusal, error.substr(at + 2));
	}
}

TEST(ProfileParse, CommentsBlankLinesAndLineEndings)
{
	// Blank lines may hold spaces and tabs, and a # directly after a bare value ends that value,
	// so temp=1#tail reads as 1. The carriage return stands at the end of that comment.
	parsed p("# only a comment\n\n   \t\nhid product=\"x\" temp=1#tail\r\n"
	         "smc service=refused   # why not\n");
	ASSERT_EQ(0, p.status) << p.error;
	EXPECT_EQ(1u, p.profile.service_count);
	EXPECT_EQ(SIM_SMC_REFUSED, p.profile.smc_service);
}

TEST(ProfileParse, SmcKeysAndModes)
{
	// The three keys cover the ways to write a code and a size. "flt " is quoted because its
	// trailing space is one of the four type bytes, and \x00 supplies the fourth byte of the
	// second code. Without size= the size is the number of bytes given, 4 for the first key and 0
	// for the empty one; size=40 stands although only 2 bytes are given.
	parsed p("smc key=Tg0U type=\"flt \" bytes=00004442\n"
	         "smc key=\"Tg1\\x00\" type=sp78 bytes=3540 size=40 info=result:7 read=short\n"
	         "smc key=TG0P type=\"ui8 \" bytes=\"\" info=fail read=result:0x84\n");
	ASSERT_EQ(0, p.status) << p.error;
	// No line here sets service=, so this checks the default.
	EXPECT_EQ(SIM_SMC_PRESENT, p.profile.smc_service);
	ASSERT_EQ(3u, p.profile.key_count);
	const sim_smc_key *k = p.profile.keys;
	// Codes and types are four raw bytes and may contain zeros, so they are compared by length and
	// not as C strings.
	EXPECT_EQ(0, memcmp(k[0].code, "Tg0U", 4));
	EXPECT_EQ(0, memcmp(k[0].type, "flt ", 4));
	EXPECT_EQ(4u, k[0].size);
	EXPECT_EQ(4u, k[0].byte_count);
	EXPECT_EQ(0x42, k[0].bytes[3]);
	EXPECT_EQ(SIM_MODE_OK, k[0].info_mode);
	EXPECT_EQ(SIM_MODE_OK, k[0].read_mode);
	EXPECT_EQ(0, memcmp(k[1].code, "Tg1\0", 4));
	EXPECT_EQ(40u, k[1].size);
	EXPECT_EQ(SIM_MODE_RESULT, k[1].info_mode);
	EXPECT_EQ(7u, k[1].info_result);
	EXPECT_EQ(SIM_MODE_SHORT, k[1].read_mode);
	EXPECT_EQ(0u, k[2].size);
	EXPECT_EQ(0u, k[2].byte_count);
	EXPECT_EQ(0, memcmp(k[2].type, "ui8 ", 4));
	EXPECT_EQ(SIM_MODE_FAIL, k[2].info_mode);
	EXPECT_EQ(SIM_MODE_RESULT, k[2].read_mode);
	EXPECT_EQ(0x84u, k[2].read_result);
}

/* Each fault word is a rule: whose calls fail, which of them, how long. */
TEST(ProfileParse, FaultWordsBecomeRules)
{
	// Each row pairs a fault line with the rule it must become. call= and from= name no function,
	// so their rules match on the count alone, and from=20 differs from a single call only by its
	// onward flag. Numbers may be hex: 0x10 becomes occurrence 16.
	struct {
		const char *line;
		const char *function; /* null: any fallible call */
		const char *argument; /* null: any argument */
		uint64_t occurrence;  /* 0: every call */
		int onward;
	} cases[] = {
		{"fault dlopen", "dlopen", nullptr, 0, 0},
		{"fault dlsym=IOHIDEventGetFloatValue", "dlsym", "IOHIDEventGetFloatValue", 0, 0},
		{"fault dlsym=\"odd \\x41name\"", "dlsym", "odd Aname", 0, 0},
		{"fault dlsym=\"\"", "dlsym", "", 0, 0},
		{"fault client", "IOHIDEventSystemClientCreate", nullptr, 0, 0},
		{"fault number=1", "CFNumberCreate", nullptr, 1, 0},
		{"fault number=2", "CFNumberCreate", nullptr, 2, 0},
		{"fault dictionary", "CFDictionaryCreate", nullptr, 0, 0},
		{"fault services", "IOHIDEventSystemClientCopyServices", nullptr, 0, 0},
		{"fault exchange=3", "IOConnectCallStructMethod", nullptr, 3, 0},
		{"fault call=3", nullptr, nullptr, 3, 0},
		{"fault call=0x10", nullptr, nullptr, 16, 0},
		{"fault from=20", nullptr, nullptr, 20, 1},
	};
	std::string text;
	// All lines go into one profile, so the test also shows that these faults can stand together,
	// such as number=1 beside number=2, and that rules keep the order of their lines.
	for (const auto &c : cases)
		text += std::string(c.line) + "\n";
	parsed p(text);
	ASSERT_EQ(0, p.status) << p.error;
	// Besides checking the count, this keeps the loop below from reading past the end of cases.
	ASSERT_EQ(sizeof cases / sizeof cases[0], p.profile.fault_rule_count);
	for (size_t i = 0; i < p.profile.fault_rule_count; ++i) {
		const sim_fault_rule &rule = p.profile.fault_rules[i];
		SCOPED_TRACE(cases[i].line);
		// EXPECT_STREQ takes null pointers and treats null as equal only to null, which suits the
		// rules that name no function.
		EXPECT_STREQ(cases[i].function, rule.function);
		// An argument that was given but is empty differs from none at all: dlsym="" must set
		// given and have an empty text, while plain dlopen must leave given clear.
		EXPECT_EQ(cases[i].argument != nullptr, rule.argument.given != 0);
		if (cases[i].argument) {
			EXPECT_EQ(cases[i].argument, p.text(rule.argument));
		}
		EXPECT_EQ(cases[i].occurrence, rule.occurrence);
		EXPECT_EQ(cases[i].onward, rule.onward);
	}
}

TEST(ProfileParse, MacIdentityFieldsAreEachOptional)
{
	parsed all("mac model=\"Mac14,2\" version=26.0.1 build=\"25A362\"\n");
	ASSERT_EQ(0, all.status) << all.error;
	EXPECT_EQ("Mac14,2", all.text(all.profile.mac_model));
	EXPECT_EQ("26.0.1", all.text(all.profile.mac_version));
	EXPECT_EQ("25A362", all.text(all.profile.mac_build));
	// build="" counts as given with empty text, unlike the two fields that are left out. The mac
	// line may also follow other directives.
	parsed some("hid product=\"a\" temp=1\nmac build=\"\"\n");
	ASSERT_EQ(0, some.status) << some.error;
	EXPECT_FALSE(some.profile.mac_model.given);
	EXPECT_FALSE(some.profile.mac_version.given);
	EXPECT_TRUE(some.profile.mac_build.given);
	EXPECT_EQ("", some.text(some.profile.mac_build));
	// A mac line with no fields at all is accepted, unlike hid and smc, which have required
	// fields.
	parsed none("mac\n");
	ASSERT_EQ(0, none.status) << none.error;
	EXPECT_FALSE(none.profile.mac_model.given || none.profile.mac_version.given ||
	             none.profile.mac_build.given);
}

/* A profile written from a real machine reads back exactly: any byte of a
 * name or key through \xHH, temperatures as the shortest or the 17-digit
 * decimal that reads back, and every field of a key. */
TEST(ProfileParse, ReadsBackWhatACaptureWrites)
{
	/* Every ASCII byte, then the first and last character of each UTF-8
	 * length past one: every name a capture writes is UTF-8. */
	std::string every_byte;
	for (int c = 0; c < 128; ++c)
		every_byte += static_cast<char>(c);
	every_byte += "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf";
	std::string escaped;
	for (char c : every_byte) {
		char hex[8];
		// The cast to unsigned char matters where char is signed: byte 0xc2 would otherwise be
		// widened to a negative int and print as ffffffc2. Every byte is escaped, even printable
		// ones, so quotes, backslashes and # need no special care.
		snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
		escaped += hex;
	}
	/* Every value a Mac can report is a 16.16 level divided by 65536. */
	std::vector<double> temps = {48.25,
	                             0.0,
	                             1.0 / 65536,
	                             -1.0 / 65536,
	                             32767.9999847412109375,
	                             -32767.9999847412109375,
	                             0.100006103515625,
	                             21845.0 / 65536,
	                             114.9999847412109375,
	                             -40,
	                             23.8000030517578125};
	// The fixed seed gives the same temperatures on every run. It must not be zero, because
	// xorshift maps zero to zero and every generated level would then be 0.
	uint64_t state = 88172645463325252u;
	while (temps.size() < 500) {
		// Keeps the low 32 bits and reads them as a signed level, so a low word of 0xffffffff is
		// level -1, or -1/65536 degrees.
		auto level = static_cast<int32_t>(static_cast<uint32_t>(next_pattern(&state)));
		// This level would divide to -32768, which the parser refuses. Every other level divides
		// exactly, as a 32-bit integer fits in a double and 65536 is a power of two.
		if (level != INT32_MIN) /* the level that reads as NaN */
			temps.push_back(level / 65536.0);
	}
	std::string text = "hid product=\"" + escaped + "\" temp=nan page=0xffffffff usage=0\n";
	for (size_t i = 0; i < temps.size(); ++i) {
		char number[40];
		int digits = i % 2 ? 17 : 1; /* odd lines 17 digits, even lines the fewest */
		// Tries precisions upward until the printed number reads back to the same bits. 48.25
		// passes through 5e+01, 48 and 48.2 and stops at four digits. Odd lines start at 17 and
		// skip the loop, 17 significant digits being enough for any double.
		for (; digits < 17; ++digits) {
			snprintf(number, sizeof number, "%.*g", digits, temps[i]);
			double back = strtod(number, nullptr);
			if (memcmp(&back, &temps[i], sizeof back) == 0)
				break;
		}
		// Prints again because the buffer is not yet right in every case: on odd lines the loop
		// never wrote to it, and if no shorter form read back it still holds the 16-digit one.
		snprintf(number, sizeof number, "%.*g", digits, temps[i]);
		text += std::string("hid product=\"t\" temp=") + number + "\n";
	}
	text += "hid product=none temp=none\n"
		"smc key=\"\\x00\\x01\\xfe\\xff\" type=\"\\\"\\\\ \\x7f\" "
		"bytes=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1F "
		"size=255 info=result:255 read=short\n"
		"smc key=\"#KEY\" type=ui32 bytes=00000002 size=0 info=fail read=result:0\n";
	parsed p(text);
	ASSERT_EQ(0, p.status) << p.error;
	// The two extra services are the line with every byte, placed before the temperatures, and the
	// product=none line after them. That is why temperature i is found at service i + 1 below.
	ASSERT_EQ(temps.size() + 2, p.profile.service_count);
	EXPECT_EQ(every_byte, p.name(0));
	EXPECT_TRUE(isnan(p.profile.services[0].temperature));
	EXPECT_EQ(0xffffffffu, p.profile.services[0].page);
	EXPECT_EQ(0u, p.profile.services[0].usage);
	for (size_t i = 0; i < temps.size(); ++i) {
		double read = p.profile.services[i + 1].temperature;
		// Compares bits and not values, so even a zero with the wrong sign would fail.
		EXPECT_EQ(0, memcmp(&read, &temps[i], sizeof read)) << i << ": " << temps[i];
	}
	EXPECT_FALSE(p.profile.services[temps.size() + 1].has_temperature);
	ASSERT_EQ(2u, p.profile.key_count);
	const sim_smc_key &k = p.profile.keys[0];
	EXPECT_EQ(0, memcmp(k.code, "\x00\x01\xfe\xff", 4));
	EXPECT_EQ(0, memcmp(k.type, "\"\\ \x7f", 4));
	// The 32 bytes given are the most that one key may hold, and their last pair, 1F, has an
	// upper-case digit. The assertion guards the loop, which expects each byte to equal its index.
	ASSERT_EQ(32u, k.byte_count);
	for (unsigned i = 0; i < 32; ++i)
		EXPECT_EQ(i, k.bytes[i]);
	EXPECT_EQ(255u, k.size);
	EXPECT_EQ(SIM_MODE_RESULT, k.info_mode);
	EXPECT_EQ(255u, k.info_result);
	EXPECT_EQ(SIM_MODE_SHORT, k.read_mode);
	const sim_smc_key &count = p.profile.keys[1];
	EXPECT_EQ(0, memcmp(count.code, "#KEY", 4));
	// An explicit size=0 must be kept beside 4 bytes of data and not be replaced by the byte
	// count.
	EXPECT_EQ(0u, count.size);
	EXPECT_EQ(4u, count.byte_count);
	EXPECT_EQ(SIM_MODE_FAIL, count.info_mode);
	EXPECT_EQ(SIM_MODE_RESULT, count.read_mode);
	EXPECT_EQ(0u, count.read_result);
}

TEST(ProfileParse, FaultLinesUpTo256)
{
	std::string text;
	// Each line needs its own number, since a repeated fault is refused for being given twice and
	// the limit would never be reached.
	for (int n = 1; n <= 256; ++n)
		text += "fault call=" + std::to_string(n) + "\n";
	parsed full(text);
	EXPECT_EQ(0, full.status) << full.error;
	EXPECT_EQ(256u, full.profile.fault_rule_count);
	parsed over(text + "fault dlopen\n");
	EXPECT_STREQ("profile m.profile:257: more than 256 fault lines", over.error);
}

struct bad_profile {
	const char *text;
	const char *message;
};

/* Each text is wrong at exactly one line; the message names that line. */
const bad_profile bad_profiles[] = {
	{"bogus x=1\n", "profile m.profile:1: unknown directive \"bogus\""},
	{"hid product=\"a\" temp=1\n\n# c\nHID product=\"a\" temp=1\n",
         "profile m.profile:4: unknown directive \"HID\""},
	{"hid=1\n",
         "profile m.profile:1: a line starts with hid, services, smc, mac or fault, not \"hid=\""},
	{"hid temp=1\n", "profile m.profile:1: hid needs product="},
	{"hid product=\"a\"\n", "profile m.profile:1: hid needs temp="},
	{"hid product=\"a\" temp=1 colour=red\n",
         "profile m.profile:1: unknown field \"colour\" for hid"},
	{"hid product=\"a\" temp=1 temp=2\n", "profile m.profile:1: field temp given twice"},
	{"hid product=\"a\" temp\n", "profile m.profile:1: field temp needs a value"},
	{"hid product=\"a\" temp=\n", "profile m.profile:1: empty value for temp"},
	{"hid product=gpu temp=1\n",
         "profile m.profile:1: product must be a quoted string, none or number, not \"gpu\""},
	{"hid product=\"a\" temp=warm\n",
         "profile m.profile:1: bad temperature \"warm\" (a decimal number, nan or none)"},
	{"hid product=\"a\" temp=1.\n",
         "profile m.profile:1: bad temperature \"1.\" (a decimal number, nan or none)"},
	{"hid product=\"a\" temp=+1\n",
         "profile m.profile:1: bad temperature \"+1\" (a decimal number, nan or none)"},
	{"hid product=\"a\" temp=1 page=0xg\n", "profile m.profile:1: bad number \"0xg\" for page"},
	{"hid product=\"a\" temp=1 page=-1\n", "profile m.profile:1: bad number \"-1\" for page"},
	{"hid product=\"a\" temp=1 usage=0x100000000\n",
         "profile m.profile:1: usage must be 0 to 4294967295"},
	{"hid product=\"a\" temp=1 repeat=0\n", "profile m.profile:1: repeat must be 1 to 100000"},
	{"hid product=\"a\" temp=1 repeat=60000\nhid product=\"a\" temp=1 repeat=50000\n",
         "profile m.profile:2: more than 100000 hid services"},
	{"hid product=\"a temp=1\n", "profile m.profile:1: unterminated quoted value"},
	{"hid product=\"a\\\" temp=1\n", "profile m.profile:1: unterminated quoted value"},
	{"hid product=\"a\\n\" temp=1\n",
         "profile m.profile:1: unknown escape \\n (only \\\\, \\\" and \\xHH)"},
	{"hid product=\"a\\x4\" temp=1\n", "profile m.profile:1: \\x needs two hex digits"},
	{"hid product=\"a\"b temp=1\n", "profile m.profile:1: text after a closing quote"},
	{"hid product=a\"b\" temp=1\n", "profile m.profile:1: quote inside a bare value"},
	{"hid \"product\"=1\n", "profile m.profile:1: quote inside a field name"},
	{"hid =1\n", "profile m.profile:1: field without a name"},
	{"services\n", "profile m.profile:1: services needs empty="},
	{"services empty=none\n", "profile m.profile:1: empty must be array or null, not \"none\""},
	{"services empty=null\nservices empty=array\n",
         "profile m.profile:2: services given twice"},
	{"services empty=null full=1\n",
         "profile m.profile:1: unknown field \"full\" for services"},
	{"smc\n", "profile m.profile:1: smc needs service= or key="},
	{"smc service=maybe\n",
         "profile m.profile:1: service must be present, absent or refused, not \"maybe\""},
	{"smc service=absent\nsmc service=absent\n",
         "profile m.profile:2: smc service= given twice"},
	{"smc service=absent bytes=00\n",
         "profile m.profile:1: unknown field \"bytes\" for smc service="},
	{"smc key=Tg0U bytes=00\n", "profile m.profile:1: smc key= needs type="},
	{"smc key=Tg0U type=sp78\n", "profile m.profile:1: smc key= needs bytes="},
	{"smc key=Tg0 type=sp78 bytes=00\n", "profile m.profile:1: key \"Tg0\" is not 4 bytes"},
	{"smc key=Tg0U type=\"flt\" bytes=00\n",
         "profile m.profile:1: type \"flt\" is not 4 bytes"},
	{"smc key=Tg0U type=sp78 bytes=0\n", "profile m.profile:1: bytes= needs whole hex pairs"},
	{"smc key=Tg0U type=sp78 bytes=zz\n", "profile m.profile:1: bad hex \"zz\" in bytes="},
	{"smc key=Tg0U type=sp78 "
         "bytes=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\n",
         "profile m.profile:1: bytes= holds more than 32 bytes"},
	{"smc key=Tg0U type=sp78 bytes=00 size=256\n",
         "profile m.profile:1: size must be 0 to 255"},
	{"smc key=Tg0U type=sp78 bytes=00 info=slow\n",
         "profile m.profile:1: info must be ok, fail, short or result:N, not \"slow\""},
	{"smc key=Tg0U type=sp78 bytes=00 read=result:256\n",
         "profile m.profile:1: read must be 0 to 255"},
	{"smc key=Tg0U type=sp78 bytes=00 read=result:\n",
         "profile m.profile:1: read must be ok, fail, short or result:N, not \"result:\""},
	{"smc key=Tg0U type=sp78 bytes=00\nsmc key=Tg0U type=\"flt \" bytes=00000000\n",
         "profile m.profile:2: key \"Tg0U\" listed twice"},
	{"fault\n", "profile m.profile:1: fault takes exactly one item"},
	{"fault client dictionary\n", "profile m.profile:1: fault takes exactly one item"},
	{"fault everything\n", "profile m.profile:1: unknown fault \"everything\""},
	{"fault client=1\n", "profile m.profile:1: fault client takes no value"},
	{"fault dlsym\n", "profile m.profile:1: fault dlsym needs a value"},
	{"fault number=3\n", "profile m.profile:1: number must be 1 to 2"},
	{"fault call=0\n", "profile m.profile:1: call must be 1 to 4294967295"},
	{"fault from=x\n", "profile m.profile:1: bad number \"x\" for from"},
	{"fault client\nfault client\n", "profile m.profile:2: fault client given twice"},
	{"fault number=1\nfault number=1\n", "profile m.profile:2: fault number=1 given twice"},
	{"fault call=2\nfault call=2\n", "profile m.profile:2: fault call=2 given twice"},
	{"fault from=2\nfault from=3\n", "profile m.profile:2: fault from= given twice"},
	{"fault dlsym=a\nfault dlsym=a\n", "profile m.profile:2: fault dlsym=\"a\" given twice"},
	{"fault exchange\n", "profile m.profile:1: fault exchange needs a value"},
	{"fault exchange=0\n", "profile m.profile:1: exchange must be 1 to 4294967295"},
	{"fault exchange=3\nfault exchange=0x3\n",
         "profile m.profile:2: fault exchange=3 given twice"},
	{"fault dictionary=1\n", "profile m.profile:1: fault dictionary takes no value"},
	{"fault Dlopen\n", "profile m.profile:1: unknown fault \"Dlopen\""},
	{"mac model=a\nmac build=b\n", "profile m.profile:2: mac given twice"},
	{"mac serial=C02\n", "profile m.profile:1: unknown field \"serial\" for mac"},
	{"mac model=a model=b\n", "profile m.profile:1: field model given twice"},
	{"mac version\n", "profile m.profile:1: field version needs a value"},
	{"mac model=\"Mac\\x0014\"\n", "profile m.profile:1: model holds a zero byte"},
	{"hid product=\"\\x01\" temp=1 page=\"\\x01\"\n",
         "profile m.profile:1: bad number \"\\x01\" for page"},
	{"hid product=\"a\" temp=1\nbad\nbogus\n",
         "profile m.profile:2: unknown directive \"bad\""},
};

TEST(ProfileParse, RejectsEachBadLineWithItsNumber)
{
	for (const bad_profile &bad : bad_profiles) {
		parsed p(bad.text);
		EXPECT_NE(0, p.status) << bad.text;
		EXPECT_STREQ(bad.message, p.error) << bad.text;
		// Must hold even where good lines came first, as in the rows whose first hid line is valid
		// and a later line is not.
		EXPECT_EQ(0u, p.profile.service_count) << "a rejected profile keeps nothing";
	}
}

TEST(ProfileParse, LastLineWithoutNewlineCounts)
{
	// The text ends right after nope, so the reader must treat the end of the text as the end of a
	// line, or the bad directive would go unnoticed.
	parsed p("hid product=\"a\" temp=1\nnope");
	EXPECT_STREQ("profile m.profile:2: unknown directive \"nope\"", p.error);
}

} /* namespace */
