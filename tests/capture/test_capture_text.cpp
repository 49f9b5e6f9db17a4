/* The capture's own text for what a Mac can answer and the simulated
 * machine cannot, its source compiled over a scripted platform: an
 * identity that cannot be read, a failed call's code other than the one a
 * replay gives, a size past the largest a profile gives, a key count that
 * fills all four bytes; and the profile's words and numbers themselves. */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "captured_output.h"
#include "fake_capture_platform.h"
#include "profile_text.h"
#include "smc_keys.h"
#include "smc_status.h"

namespace {

// The constants do not fit in int32_t as written, so they are cast, and they print as the same
// eight hex digits. Only a failure code that differs from the second one earns a note about the
// replay.
const int32_t NOT_PRIVILEGED = static_cast<int32_t>(0xE00002C1);
const int32_t REPLAYED_FAILURE = static_cast<int32_t>(0xE00002BC);

// Starts from a zeroed reply of full length, which stands for a call that succeeded. Tests then
// change the one field their case is about, such as return_code or reply_size.
smc_reply complete_reply(uint32_t type, uint32_t size)
{
	smc_reply reply = smc_reply();
	reply.reply_size = SMC_KEY_DATA_SIZE;
	reply.data_type = type;
	reply.data_size = size;
	return reply;
}

/* A key whose information reply is info and, when read is given, whose
 * read reply is *read. */
smc_key_replies key(const smc_reply &info, const smc_reply *read = nullptr)
{
	// read_sent keeps a read that was never made apart from one that returned zeros. The reply is
	// copied, so the caller's variable may change afterwards.
	smc_key_replies replies = smc_key_replies();
	replies.info = info;
	replies.read_sent = read != nullptr;
	if (read != nullptr)
		replies.read = *read;
	return replies;
}

/* A key whose read gives value as a 4-byte "flt ". */
smc_key_replies float_key(float value)
{
	smc_reply info = complete_reply(smc_key_code("flt "), 4);
	smc_reply read = complete_reply(0, 0);
	memcpy(read.data_bytes, &value, sizeof value);
	return key(info, &read);
}

/* A key count of count, as "#KEY" gives it. */
smc_key_replies key_count(uint32_t count)
{
	smc_reply info = complete_reply(smc_key_code("ui32"), 4);
	smc_reply read = complete_reply(0, 0);
	for (int i = 0; i < 4; i++)
		read.data_bytes[i] = static_cast<uint8_t>(count >> (24 - 8 * i));
	return key(info, &read);
}

/* Fills the stack below the caller with the 32-bit pattern, so that what
 * the next call reads before it writes it is the pattern, not the zeros of
 * a fresh stack: a read of what was never written then shows in the text.
 * (Under AddressSanitizer such a read is its own finding.) */
__attribute__((noinline)) void fill_stack(uint32_t pattern)
{
	volatile uint32_t area[16384];
	for (volatile uint32_t &word : area)
		word = pattern;
}

// Each test gets a new fixture from gtest, and with it an empty fake. SetUp points the global at
// that fake before the test body runs, so replies set in one test do not reach another.
struct CaptureText : ::testing::Test {
	fake_capture_platform fake;
	void SetUp() override
	{
		the_fake_platform = &fake;
	}

	std::string smc_text()
	{
		// The account is an argument capture_smc needs. It is dropped here, as these tests judge
		// the text alone.
		smc_account account;
		captured_output out;
		capture_smc(out.stream, &account);
		return out.text();
	}
};

TEST_F(CaptureText, AnIdentityThatCannotBeReadSaysWhy)
{
	// Only the model has a value. The two failed reads give their error number in a comment and
	// are left out of the mac line, and the wording differs from that for a value the machine does
	// not have. The numbers are built from EPERM and EIO, because errno values belong to the
	// platform.
	fake.values["hw.model"] = "Mac15,8";
	fake.errors["kern.osproductversion"] = EPERM;
	fake.errors["kern.osversion"] = EIO;
	captured_output out;
	capture_machine(out.stream);
	EXPECT_EQ(out.text(),
	          "# Mac model: \"Mac15,8\"\n"
	          "# macOS version: unknown (kern.osproductversion could not be read, error " +
	                  std::to_string(EPERM) +
	                  ")\n"
	                  "# macOS build: unknown (kern.osversion could not be read, error " +
	                  std::to_string(EIO) +
	                  ")\n"
	                  "mac model=\"Mac15,8\"\n");
}

/* Each row: one GPU key's replies, and the lines the capture writes of it. */
TEST_F(CaptureText, RepliesAReplayCannotGiveAreNoted)
{
	// Each reply departs from a complete one in a chosen way. failed_short has both another code
	// and a short length, so it must give two notes, the code first. replayed is the counterpart
	// of failed: its code is what a replay returns, so no note may follow. Lengths are compared
	// with what a replay leaves: 80 after a failed call, 40 for a short reply.
	const uint32_t flt = smc_key_code("flt ");
	smc_reply failed = complete_reply(0, 0);
	failed.return_code = NOT_PRIVILEGED;
	smc_reply failed_short = failed;
	failed_short.reply_size = 12;
	smc_reply replayed = complete_reply(0, 0);
	replayed.return_code = REPLAYED_FAILURE;
	smc_reply four = complete_reply(flt, 4);
	smc_reply short_read = complete_reply(0, 0);
	short_read.reply_size = 12;
	const struct {
		const char *what;
		smc_key_replies replies;
		std::string lines;
	} cases[] = {
		{"information failed with another code", key(failed),
	         "smc key=Tg0U type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002c1)\n"
	         "# The key information call above returned 0xe00002c1; a replay returns "
	         "0xe00002bc.\n"},
		{"information failed with the replayed code", key(replayed),
	         "smc key=Tg0U type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002bc)\n"},
		{"a failed call that left the size short", key(failed_short),
	         "smc key=Tg0U type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002c1)\n"
	         "# The key information call above returned 0xe00002c1; a replay returns "
	         "0xe00002bc.\n"
	         "# The failed key information call above left a reply size of 12; a replay "
	         "leaves 80.\n"},
		{"a read failed with another code", key(four, &failed),
	         "smc key=Tg0U type=\"flt \" bytes=\"\" size=4 read=fail  # read failed "
	         "(0xe00002c1)\n"
	         "# The read call above returned 0xe00002c1; a replay returns 0xe00002bc.\n"},
		{"a read reply shorter than a replay's", key(four, &short_read),
	         "smc key=Tg0U type=\"flt \" bytes=\"\" size=4 read=short  # read reply of 12 "
	         "bytes\n"
	         "# The read reply above was 12 bytes; a replay's is 40.\n"},
		{"the largest size a profile gives", key(complete_reply(flt, 255)),
	         "smc key=Tg0U type=\"flt \" bytes=\"\" size=255  # size 255: not read\n"},
		{"a size past it", key(complete_reply(flt, 256)),
	         "smc key=Tg0U type=\"flt \" bytes=\"\" size=255  # size 256: not read\n"
	         "# The size was 256; a profile gives at most 255, which is refused alike.\n"},
	};
	// The sizes 255 and 256 mark the edge of what a profile can say. Both are refused without a
	// read, so writing 256 as 255 leads to the same outcome, and only the note keeps the real
	// size.
	for (const auto &c : cases) {
		fake.keys.clear();
		fake.keys[smc_key_code("Tg0U")] = c.replies;
		std::string text = smc_text();
		// Adding 1 drops the newline that was matched. If the key's line is missing, npos + 1
		// wraps to 0 and the whole text is kept, which then fails the comparison.
		std::string gpu = text.substr(text.find("\nsmc key=Tg0U ") + 1);
		// The text is cut where the comment on Tg0X begins, keeping the newline before it. Notes
		// on Tg0U stand between the two, so they are compared as well. If that comment is missing,
		// the length wraps to 0 and the comparison fails on an empty string.
		gpu = gpu.substr(0, gpu.find("\n# Tg0X") + 1);
		EXPECT_EQ(gpu, c.lines) << c.what;
	}
}

/* The count's four bytes, most significant first: a count of 2^24 and more
 * is read whole. */
TEST_F(CaptureText, KeyCountIsReadFromAllFourBytes)
{
	fake.keys[smc_key_code("#KEY")] = key_count(0x01020304);
	EXPECT_NE(smc_text().find("# The listing stopped at index 0 of the 16909060 keys \"#KEY\" "
	                          "counts: the key result 0x84.\n"),
	          std::string::npos);
}

/* An account that held another capture's result before: the capture's
 * parts start each from nothing. */
TEST_F(CaptureText, AccountsStartFromNothing)
{
	fake.keys[smc_key_code("Tg0U")] = float_key(50.0f);
	fake_hid_service core = fake_hid_service();
	core.has_product = true;
	core.seen = {7, true, true};
	core.seen_name = "GPU die";
	core.whole = {7, 7, 7, 7, 7, true, true};
	core.whole_bytes = "GPU die";
	core.has_temperature = true;
	core.celsius = 40.0;
	fake.services = {core};

	temp_stat earlier = {90.0, 7};
	smc_account smc = {SMC_STATUS_ACCESS_UNAVAILABLE, earlier};
	hid_account hid = {HID_STATUS_NO_READABLE, {earlier, earlier, earlier}};
	captured_output out;
	capture_smc(out.stream, &smc);
	capture_hid(out.stream, &hid);
	EXPECT_EQ(smc.status, nullptr);
	EXPECT_EQ(smc.gpu.max_c, 50.0);
	EXPECT_EQ(smc.gpu.accepted, 1u);
	EXPECT_EQ(hid.status, HID_STATUS_OK);
	EXPECT_EQ(hid.stats.gpu_core.max_c, 40.0);
	EXPECT_EQ(hid.stats.gpu_core.accepted, 1u);
	EXPECT_EQ(hid.stats.gpu_hotspot.accepted, 0u);
	EXPECT_EQ(hid.stats.soc.accepted, 0u);
}

/* The listing by index stops at a key given again, and only then: a key at
 * index 0 was given at no earlier index, whatever the stack held. */
TEST_F(CaptureText, ListingStopsAtAKeyGivenAgainOnly)
{
	const uint32_t first = smc_key_code("TA0P");
	const uint32_t second = smc_key_code("TB0P");
	fake.keys[smc_key_code("#KEY")] = key_count(3);
	fake.keys[first] = float_key(30.0f);
	fake.keys[second] = float_key(31.0f);
	const struct {
		std::vector<uint32_t> listed;
		const char *end;
	} cases[] = {
		{{first, second, smc_key_code("TC0P")},
	         "smc key=TC0P type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=result:0x84  # key "
	         "information result 0x84\n"
	         "# The listing ended at the count \"#KEY\" gives.\n"},
		{{first, second, first},
	         "# The listing stopped at index 2 of the 3 keys \"#KEY\" "
	         "counts: TA0P again, as at index 0.\n"},
		{{first, second, second},
	         "# The listing stopped at index 2 of the 3 keys \"#KEY\" "
	         "counts: TB0P again, as at index 1.\n"},
	};
	for (const auto &c : cases) {
		fake.listed = c.listed;
		smc_account account;
		captured_output out;
		fill_stack(first);
		capture_smc(out.stream, &account);
		std::string text = out.text();
		std::string listing = text.substr(text.find("\n# Other keys") + 1);
		EXPECT_EQ(
			listing,
			"# Other keys whose names begin with T or t, in the controller's index order.\n"
			"smc key=TA0P type=\"flt \" bytes=0000f041  # 30.0 C, not a key keythermal "
			"reads\n"
			"smc key=TB0P type=\"flt \" bytes=0000f841  # 31.0 C, not a key keythermal "
			"reads\n" +
				std::string(c.end));
	}
}

/* The mac line holds the identities read, and nothing past them, whatever
 * the stack held: identities of several bytes and of one byte each. */
TEST_F(CaptureText, MacLineHoldsTheIdentitiesReadOnly)
{
	const struct {
		const char *model, *version, *build;
	} cases[] = {{"Mac15,8", "26.0", "25A362"}, {"M", "2", "B"}};
	for (const auto &c : cases) {
		fake.values["hw.model"] = c.model;
		fake.values["kern.osproductversion"] = c.version;
		fake.values["kern.osversion"] = c.build;
		for (uint32_t pattern : {0x01010101u, 0xFFFFFFFFu}) {
			captured_output out;
			fill_stack(pattern);
			capture_machine(out.stream);
			std::string text = out.text();
			EXPECT_EQ(text.substr(text.find("\nmac ") + 1),
			          "mac model=\"" + std::string(c.model) + "\" version=\"" +
			                  c.version + "\" build=\"" + c.build + "\"\n");
		}
	}
}

/* Products a Mac may give and a profile cannot: one that is neither a name
 * nor a number, and a name whose UTF-8 form could not be measured. */
TEST_F(CaptureText, ProductsAReplayCannotGiveAreNoted)
{
	// The type id 42 is neither a name nor a number. The profile line has to use product=number
	// instead, and the note gives the real id.
	fake_hid_service data = fake_hid_service();
	data.has_product = true;
	data.seen.type_id = 42;
	data.whole.type_id = 42;
	data.has_temperature = true;
	data.celsius = 50.0;
	fake_hid_service unmeasured = fake_hid_service();
	unmeasured.has_product = true;
	// seen is what hidthermal gets and whole is what the capture reads for itself. Here they
	// disagree: three bytes of the name were converted, yet hidthermal was given an empty one, so
	// both facts need a note.
	unmeasured.seen = {7, true, false};
	unmeasured.whole = {7, 5, 3, 0, 3, true, false};
	unmeasured.whole_bytes = "GPU";
	unmeasured.has_temperature = true;
	unmeasured.celsius = 50.0;
	fake.services = {data, unmeasured};
	hid_account account;
	captured_output out;
	capture_hid(out.stream, &account);
	std::string text = out.text();
	EXPECT_NE(text.find("hid product=number temp=50.0  # the Product is not a name: not read\n"
	                    "# The Product above is of type id 42, not a number; a replay gives a "
	                    "number, which hidthermal passes over alike.\n"),
	          std::string::npos)
		<< text;
	EXPECT_NE(text.find("hid product=\"GPU\" temp=50.0  # unclassified: not read\n"
	                    "# The name above did not convert whole to UTF-8: the line holds the 3 "
	                    "bytes of its first 3 of 5 UTF-16 units.\n"
	                    "# hidthermal was given the name \"\" instead, which no profile "
	                    "reproduces.\n"),
	          std::string::npos)
		<< text;
}

/* A name whose whole form and hidthermal's buffer disagree, each row a
 * service and the comment lines the capture writes of it: a long name of
 * which hidthermal was still given one byte (classified as that byte, not
 * read as empty), and names that did not convert whole at the bound of the bytes
 * the capture reads and one byte past it. */
TEST_F(CaptureText, NamesTheProbeReadsApartFromTheWholeName)
{
	const std::string long_name(300, 'G');
	const std::string at_bound(1000, 'g');
	const struct {
		const char *what;
		std::string seen;
		hid_whole_product whole;
		std::string whole_bytes;
		std::string comments;
	} cases[] = {
		{"a long name given as one byte",
	         "G",
	         {7, 300, 300, 300, 300, true, true},
	         long_name,
	         "  # unclassified: not read\n"
	         "# hidthermal was given the name \"G\" instead, which no profile reproduces.\n"},
		{"the bound, not converted whole",
	         "",
	         {7, 1024, 1000, 1024, 1000, true, true},
	         at_bound,
	         "  # a name of 1024 bytes, more than the 255 hidthermal reads: it reads an empty "
	         "name, never classified, not counted\n"
	         "# The name above did not convert whole to UTF-8: the line holds the 1000 bytes "
	         "of its first 1000 of 1024 UTF-16 units.\n"},
		{"past the bound",
	         "",
	         {7, 1025, 1000, 1025, 1000, true, true},
	         at_bound,
	         "  # a name of 1025 bytes, more than the 255 hidthermal reads: it reads an empty "
	         "name, never classified, not counted\n"
	         "# The name above is 1025 bytes: the line holds its first 1000, the whole "
	         "characters that fit in the 1024 bytes the capture reads.\n"},
	};
	for (const auto &c : cases) {
		fake_hid_service service = fake_hid_service();
		service.has_product = true;
		service.seen = {7, true, !c.seen.empty()};
		service.seen_name = c.seen;
		service.whole = c.whole;
		service.whole_bytes = c.whole_bytes;
		service.has_temperature = true;
		service.celsius = 50.0;
		fake.services = {service};
		hid_account account;
		captured_output out;
		capture_hid(out.stream, &account);
		std::string line = "hid product=\"" + c.whole_bytes + "\" temp=50.0";
		EXPECT_NE(out.text().find("\n" + line + c.comments), std::string::npos)
			<< c.what << "\n"
			<< out.text();
	}
}

TEST(ProfileText, WordsAreBareWhenTheyCanBe)
{
	// A space would end a word and # begins a comment, so both force quotes. An empty word needs
	// them to be seen at all. The last row passes a length of 1, because a string built from the
	// literal alone would stop at the zero byte and be empty.
	const struct {
		std::string bytes;
		const char *written;
	} cases[] = {
		{"Tg0U", "Tg0U"},
		{"T", "T"},
		{"", "\"\""},
		{"ui8 ", "\"ui8 \""},
		{"#KEY", "\"#KEY\""},
		{"a\"b\\", "\"a\\\"b\\\\\""},
		{"\x01\x7f", "\"\\x01\\x7f\""},
		{std::string("\0", 1), "\"\\x00\""},
	};
	for (const auto &c : cases) {
		captured_output out;
		profile_word(out.stream, c.bytes.data(), c.bytes.size());
		EXPECT_EQ(out.text(), c.written) << c.written;
	}
}

TEST(ProfileText, NumbersReadBackAsDoubles)
{
	// The text is the shortest that gives the same double, so 0.1 has no long tail, while 49.0
	// keeps its decimal point and -0.0 its sign. 5e-324 is the least positive double.
	const struct {
		double value;
		const char *written;
	} cases[] = {
		{49.0, "49.0"}, {-0.0, "-0.0"},    {0.1, "0.1"},        {1e16, "1e+16"},
		{NAN, "nan"},   {INFINITY, "inf"}, {-INFINITY, "-inf"}, {5e-324, "5e-324"},
	};
	for (const auto &c : cases) {
		captured_output out;
		profile_number(out.stream, c.value);
		// Comparing text also works for NaN, which is not equal to itself as a number.
		EXPECT_EQ(out.text(), c.written) << c.written;
	}
}

} /* namespace */
