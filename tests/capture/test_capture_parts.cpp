/* The parts of a capture that neither probe reads, line for line: the
 * machine's identity, the other keys found by index, and the key count
 * when it answers otherwise. */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hex.h"
#include "machine_generator.h"
#include "probe_run.h"
#include "run_checks.h"
#include "trace.h"

namespace {

/* The lines of the capture of profile from the line that starts with first
 * to the next blank line or the end. */
std::string section(const std::string &profile, const std::string &first)
{
	// The profile goes through the real capture program, so the text compared is its whole output
	// path, not one function's result.
	probe_run run = run_probe(THERMALCAPTURE_PATH, profile);
	// EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function returning
	// a string cannot do.
	EXPECT_TRUE(clean_run(run));
	// The leading newline anchors first to the start of a line, so the same words inside a line do
	// not match. A section on the very first line of the output would not be found.
	size_t start = run.out.find("\n" + first);
	// A missing section comes back as text no case expects, with the whole output after it, so the
	// caller's EXPECT_EQ fails and prints what was written.
	if (start == std::string::npos)
		return "(no line " + first + ")\n" + run.out;
	size_t end = run.out.find("\n\n", start + 1);
	// start is the newline before the section and end is the newline closing its last line, so the
	// length keeps that newline: with start 10 and end 50, characters 11 to 50 are returned.
	// Expected texts therefore end in one newline, not two.
	return run.out.substr(start + 1,
	                      end == std::string::npos ? std::string::npos : end - start);
}

TEST(CaptureMachine, IdentityIsWrittenAsGivenAndOmittedWhereUnknown)
{
	// 300 bytes is past the 255 the capture accepts; the row with 255 B's holds the other side of
	// that limit, where the value is still written whole.
	const std::string long_model(300, 'M');
	const struct {
		std::string mac;
		// An empty identity and an absent one differ: model="" is written as known and stays in
		// the mac line, while an absent or too long one gets only its comment. When nothing is
		// known, no mac line is written at all.
		std::string written;
	} cases[] = {
		{"mac model=Mac15,8 version=26.0.1 build=25A362\n",
	         "# Mac model: \"Mac15,8\"\n# macOS version: \"26.0.1\"\n# macOS build: \"25A362\"\n"
	         "mac model=\"Mac15,8\" version=\"26.0.1\" build=\"25A362\"\n"},
		{"mac version=" + quoted("26 \"beta\" \\ #1\x7f\xff") + "\n",
	         "# Mac model: unknown (this machine has no hw.model)\n"
	         "# macOS version: \"26 \\\"beta\\\" \\\\ #1\\x7f\\xff\"\n"
	         "# macOS build: unknown (this machine has no kern.osversion)\n"
	         "mac version=\"26 \\\"beta\\\" \\\\ #1\\x7f\\xff\"\n"},
		{"mac model=\"\" build=" + quoted(std::string(255, 'B')) + "\n",
	         "# Mac model: \"\"\n"
	         "# macOS version: unknown (this machine has no kern.osproductversion)\n"
	         "# macOS build: \"" +
	                 std::string(255, 'B') +
	                 "\"\n"
	                 "mac model=\"\" build=\"" +
	                 std::string(255, 'B') + "\"\n"},
		{"mac model=" + long_model + " version=26.0\n",
	         "# Mac model: unknown (hw.model is longer than 255 bytes)\n"
	         "# macOS version: \"26.0\"\n"
	         "# macOS build: unknown (this machine has no kern.osversion)\n"
	         "mac version=\"26.0\"\n"},
		{"", "# Mac model: unknown (this machine has no hw.model)\n"
	             "# macOS version: unknown (this machine has no kern.osproductversion)\n"
	             "# macOS build: unknown (this machine has no kern.osversion)\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mac);
		// The service line is added to each row, so the row with no mac line still gives a profile
		// that is not empty.
		EXPECT_EQ(section(c.mac + "smc service=absent\n", "# Mac model"), c.written);
	}
}

TEST(CaptureKeys, OtherKeysAreListedInIndexOrderWithTheirReplies)
{
	// Tg0U and B0AV must not appear in the section: the first is a key keythermal reads, the
	// second does not begin with T or t. The rest come back in profile order, not sorted, so TZ99
	// precedes TC0P.
	const std::string machine =
		"smc key=TZ99 type=\"ui8 \" bytes=07 size=3\n"
		"smc key=Tg0U type=\"flt \" bytes=00004442\n"
		"smc key=B0AV type=ui16 bytes=2f44\n"
		"smc key=TC0P type=\"flt \" bytes=00002842\n"
		"smc key=tX01 type=sp78 bytes=3540 read=short\n"
		"smc key=\"T\\x00\\xff\\\"\" type=\"\\x00\\x01#\\\\\" bytes=0102 size=40\n"
		"smc key=Tq00 type=\"flt \" bytes=00004442 info=result:0x84\n"
		"smc key=Tq01 type=\"flt \" bytes=00004442 info=fail\n"
		"smc key=Tq02 type=sp78 bytes=0a000000000000000000000000000000000000000000000000000000000000ff size=2\n"
		"smc key=tq03 type=\"flt \" bytes=0000c07f read=result:7\n";
	// What is kept depends on how far each key got. info=fail loses type and size, info=result
	// keeps both, and a read result keeps the bytes too. Bytes follow the size: TZ99's single 07
	// with size 3 becomes 070000, while Tq02 keeps the ff beyond its size of 2, since dropping it
	// would change the reply.
	EXPECT_EQ(
		section(machine, "# Other keys"),
		"# Other keys whose names begin with T or t, in the controller's index order.\n"
		"smc key=TZ99 type=\"ui8 \" bytes=070000  # wrong type or size\n"
		"smc key=TC0P type=\"flt \" bytes=00002842  # 42.0 C, not a key keythermal reads\n"
		"smc key=tX01 type=sp78 bytes=\"\" size=2 read=short  # read reply of 40 bytes\n"
		"smc key=\"T\\x00\\xff\\\"\" type=\"\\x00\\x01#\\\\\" bytes=\"\" size=40  # size 40: "
		"not read\n"
		"smc key=Tq00 type=\"flt \" bytes=\"\" size=4 info=result:0x84  # key information "
		"result 0x84\n"
		"smc key=Tq01 type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
		"failed (0xe00002bc)\n"
		"smc key=Tq02 type=sp78 bytes=0a000000000000000000000000000000000000000000000000000"
		"000000000ff size=2  # 10.0 C, not a key keythermal reads\n"
		"smc key=tq03 type=\"flt \" bytes=0000c07f read=result:0x07  # read result 0x07\n"
		"# The listing ended at the count \"#KEY\" gives.\n");
}

/* The listing's messages, byte for byte: the command and the index, every
 * other byte zero (the key field too), one for each index "#KEY" counts. */
TEST(CaptureKeys, ListingMessagesCarryOnlyCommandAndIndex)
{
	probe_run run = run_probe(THERMALCAPTURE_PATH, "smc key=TC0P type=\"flt \" bytes=00002842\n"
	                                               "smc key=B0AV type=ui16 bytes=2f44\n");
	ASSERT_TRUE(clean_run(run));
	std::vector<std::string> listing;
	// Two keys give two listing messages although only TC0P begins with T: a key's name is known
	// only once its index has been asked for.
	for (const std::string &line : calls_to(run.trace, "IOConnectCallStructMethod")) {
		std::string message =
			line.substr(strlen("IOConnectCallStructMethod conn1 2 "), 160);
		// Each byte is two hex digits, so the 80-byte message takes 160 and the command at byte 42
		// starts at digit 84. Messages with other commands are passed over.
		if (message.compare(84, 2, "08") == 0)
			listing.push_back(line);
	}
	std::vector<std::string> expected;
	for (unsigned index = 0; index < 2; index++) {
		unsigned char bytes[80] = {};
		bytes[42] = 8;
		// Indexes 0 and 1 fit in one byte, so the bytes after it stay zero.
		bytes[44] = static_cast<unsigned char>(index);
		expected.push_back("IOConnectCallStructMethod conn1 2 " +
		                   hex_digits(bytes, sizeof bytes) + " 80 80 -> 0 80");
	}
	// Whole lines are compared in order, so a stray nonzero byte, a repeated index or a request
	// past the count fails the test.
	EXPECT_EQ(listing, expected);
}

/* A key count that the capture cannot use stops the listing; its line makes
 * a replay stop alike. */
TEST(CaptureKeys, KeyCountThatCannotBeUsedIsWrittenToFailAlike)
{
	// The rows with a reply mode hold a usable count, 00000001, so only the failed reply can stop
	// the listing. The next two each break one condition, first the type and then the length, and
	// the last has no bytes to read.
	const struct {
		const char *count;
		const char *written;
	} cases[] = {
		{"type=ui32 bytes=00000001 info=fail",
	         "smc key=\"#KEY\" type=\"\\x00\\x00\\x00\\x00\" bytes=\"\" info=fail  # key information "
	         "failed (0xe00002bc)"},
		{"type=ui32 bytes=00000001 info=short",
	         "smc key=\"#KEY\" type=ui32 bytes=\"\" size=4 info=short  # key information reply of "
	         "40 bytes"},
		{"type=ui32 bytes=00000001 info=result:0x84",
	         "smc key=\"#KEY\" type=ui32 bytes=\"\" size=4 info=result:0x84  # key information result "
	         "0x84"},
		{"type=ui32 bytes=00000001 read=fail",
	         "smc key=\"#KEY\" type=ui32 bytes=\"\" size=4 read=fail  # read failed (0xe00002bc)"},
		{"type=ui16 bytes=0001",
	         "smc key=\"#KEY\" type=ui16 bytes=0001  # not a ui32 of 4 bytes"},
		{"type=ui32 bytes=0001",
	         "smc key=\"#KEY\" type=ui32 bytes=0001  # not a ui32 of 4 bytes"},
		{"type=ui32 bytes=\"\"",
	         "smc key=\"#KEY\" type=ui32 bytes=\"\"  # size 0: not read"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.count);
		// TC0P is there to be missed: it would be listed if the capture went on after the unusable
		// count.
		std::string machine = "smc key=TC0P type=\"flt \" bytes=00002842\n"
		                      "smc key=\"#KEY\" " +
		                      std::string(c.count) + "\n";
		// Equality over the whole section also proves that no key line follows the one for "#KEY".
		EXPECT_EQ(section(machine, "# Other keys"),
		          "# Other keys whose names begin with T or t, in the controller's index "
		          "order.\n# The key count could not be read, so the keys were not "
		          "enumerated:\n" +
		                  std::string(c.written) + "\n");
	}
}

} /* namespace */
