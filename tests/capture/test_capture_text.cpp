/* The capture's own text for what a Mac can answer and the simulated
 * machine cannot, its source compiled over a scripted platform: an
 * identity that cannot be read, a failed call's code other than the one a
 * replay gives, a size past the largest a profile gives, a key count that
 * fills all four bytes; and the profile's words and numbers themselves. */
#include <errno.h>
#include <math.h>
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "captured_output.h"
#include "fake_capture_platform.h"
#include "profile_text.h"
#include "smc_keys.h"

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
	smc_reply info = complete_reply(smc_key_code("ui32"), 4);
	smc_reply read = complete_reply(0, 0);
	// 0x01020304 is 16777216 + 131072 + 768 + 4 = 16909060. Without the first byte it would be
	// 131844, and in the reverse order 67305985, so the number in the text shows both width and
	// order.
	const unsigned char count[4] = {0x01, 0x02, 0x03, 0x04};
	for (int i = 0; i < 4; i++)
		read.data_bytes[i] = count[i];
	// The count is the only key set, so the very first index asked for gives no key and the
	// listing stops at 0.
	fake.keys[smc_key_code("#KEY")] = key(info, &read);
	EXPECT_NE(smc_text().find("# The listing stopped at index 0 of the 16909060 keys \"#KEY\" "
	                          "counts: the key result 0x84.\n"),
	          std::string::npos);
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
