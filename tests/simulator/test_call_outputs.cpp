/* What each call leaves in the outputs its caller hands it, as the platform
 * leaves them: every output (name buffer, reply buffer, reply size, handle,
 * sysctl buffer and length) starts as a sentinel, and each row says what
 * the call writes there and what stays. The Apple source each row follows
 * is named in it. */
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <errno.h>
#include <string.h>
#include <sys/sysctl.h>

#include <string>

#include "hex.h"
#include "hid_functions.h"
#include "sim_machine.h"

namespace {

// Runs one platform call for each row of a table and compares everything it left, byte for byte,
// with what the row expects. The row's profile is loaded first, then its argument-free function
// makes the call on prepared outputs and gathers the results in one value, where fields the call
// does not use stay zero or empty. A profile can name the failing call by its number, so adding or
// reordering platform calls in a helper moves that failure to another call. The helpers release
// what they obtain, and the test checks this after each row.
const char SENTINEL = '\xa5';
const io_connect_t HANDLE_SENTINEL = 0x5a5a5a5a;
// Larger than the size the call is told, so a write past that limit changes sentinel bytes and
// fails the comparison instead of leaving the buffer.
const size_t NAME_BUFFER = 300; /* the call is told 256 */
const size_t REPLY_BUFFER = 96; /* the call is told 80 */

/* What a call left: its result, errno where it sets one, every byte of the
 * buffer, the size or length it was handed, and what became of the handle. */
struct left {
	// Status codes arrive as negative 32-bit values widened to long. The table casts its codes to
	// kern_return_t for the same reason: a plain 0xe00002bc would be positive in a 64-bit long and
	// would not compare equal.
	long result;
	// Filled in only by the sysctl helper; 0 for the other calls.
	int error;
	std::string buffer;
	size_t size;
	std::string handle;

	bool operator==(const left &o) const
	{
		return result == o.result && error == o.error && buffer == o.buffer &&
		       size == o.size && handle == o.handle;
	}
};

// GoogleTest finds this function by argument-dependent lookup and prints both sides with it when a
// row fails. The buffer is shown in hex because it holds zero and sentinel bytes.
void PrintTo(const left &l, std::ostream *out)
{
	*out << "result " << l.result << ", errno " << l.error << ", size " << l.size << ", handle "
	     << l.handle << ", buffer "
	     << hex_digits(reinterpret_cast<const unsigned char *>(l.buffer.data()),
	                   l.buffer.size());
}

/* `bytes` written at the start of a buffer of `size`, the rest untouched. */
std::string written(const std::string &bytes, size_t size)
{
	// The subtraction is unsigned, so `bytes` must not be longer than `size`. An 8-byte name in
	// 300 leaves 292 sentinels.
	return bytes + std::string(size - bytes.size(), SENTINEL);
}

std::string untouched(size_t size)
{
	return std::string(size, SENTINEL);
}

/* ---- CFStringGetCString ----------------------------------------------------- */

left convert_name(CFIndex size, CFStringEncoding encoding)
{
	// Client, services, property and conversion are fallible calls 1 to 4, which is why the table
	// makes the conversion fail with call=4.
	CFTypeRef client = IOHIDEventSystemClientCreate(kCFAllocatorDefault);
	CFArrayRef services = IOHIDEventSystemClientCopyServices(client);
	CFTypeRef name = IOHIDServiceClientCopyProperty(CFArrayGetValueAtIndex(services, 0),
	                                                CFSTR("Product"));
	std::string buffer = untouched(NAME_BUFFER);
	left l = {};
	l.result = CFStringGetCString(static_cast<CFStringRef>(name), &buffer[0], size, encoding);
	l.buffer = buffer;
	CFRelease(name);
	CFRelease(services);
	CFRelease(client);
	return l;
}

left convert_into_256()
{
	return convert_name(256, kCFStringEncodingUTF8);
}
left convert_into_0()
{
	return convert_name(0, kCFStringEncodingUTF8);
}

// The prefix is 8 bytes, so 8 + 247 = 255 and the terminator fills byte 256 exactly; the second
// name is one byte too long. Both must stay above ROWS, whose initializers read them.
const std::string NAME_255 = "GPU die " + std::string(247, 'x');
const std::string NAME_256 = "GPU die " + std::string(248, 'x');

/* ---- IOServiceOpen ---------------------------------------------------------- */

std::string describe_handle(io_connect_t handle)
{
	if (handle == HANDLE_SENTINEL)
		return "untouched";
	if (handle == 0)
		return "0";
	// Any other value is tested by closing it: a real connection gives 0 and records no new fault.
	// This also frees the connection, so a handle can be described only once.
	long faults = sim_fault_count();
	bool open = IOServiceClose(handle) == 0 && sim_fault_count() == faults;
	return open ? "a connection" : "not a connection";
}

left open_service(uint32_t type)
{
	// The lookup consumes the matching dictionary, leaving only the service to release. Matching,
	// lookup and open are fallible calls 1 to 3, hence call=3 in the table.
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	io_connect_t handle = HANDLE_SENTINEL;
	left l = {};
	l.result = IOServiceOpen(service, mach_task_self_, type, &handle);
	l.handle = describe_handle(handle);
	IOObjectRelease(service);
	return l;
}

left open_type_0()
{
	return open_service(0);
}
left open_type_1()
{
	return open_service(1);
}

/* ---- IOConnectCallStructMethod ---------------------------------------------- */

/* The key-data message for Tg0U: its code as a native number (first
 * character most significant), the command at 42, the data size at 28. */
std::string smc_message(unsigned char command, uint32_t data_size)
{
	// The code 0x54673055 lies in little-endian memory as 55 30 67 54, which reads "U0gT". The
	// data size is likewise copied in native byte order.
	std::string m(80, '\0');
	memcpy(&m[0], "U0gT", 4);
	memcpy(&m[28], &data_size, 4);
	m[42] = static_cast<char>(command);
	return m;
}

left exchange(const std::string &message, uint32_t selector, size_t reply_size)
{
	io_service_t service =
		IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("AppleSMC"));
	io_connect_t connection = 0;
	IOServiceOpen(service, mach_task_self_, 0, &connection);
	IOObjectRelease(service);
	std::string reply = untouched(REPLY_BUFFER);
	left l = {};
	// The size goes in as the room offered and comes back as the bytes replied, so the same field
	// shows whether the call changed it.
	l.size = reply_size;
	l.result = IOConnectCallStructMethod(connection, selector, message.data(), 80, &reply[0],
	                                     &l.size);
	l.buffer = reply;
	IOServiceClose(connection);
	return l;
}

left key_info()
{
	return exchange(smc_message(9, 0), 2, 80);
}
left read_bytes()
{
	return exchange(smc_message(5, 4), 2, 80);
}
left wrong_selector()
{
	return exchange(smc_message(9, 0), 3, 80);
}
left wrong_reply_size()
{
	// Even 81 bytes stay inside the 96-byte reply buffer, so only the stated size is wrong.
	return exchange(smc_message(9, 0), 2, 81);
}

/* Replies to Tg0U, a "flt " of 4 bytes holding 00004842. */
std::string info_reply()
{
	std::string r(80, '\0');
	memcpy(&r[0], "U0gT", 4);
	// The low byte of a little-endian 32-bit size. The type at 32 is stored reversed like the key;
	// both end before byte 40, so the short information reply still carries them.
	r[28] = 4;
	memcpy(&r[32], " tlf", 4);
	return r;
}

std::string read_reply()
{
	std::string r(80, '\0');
	memcpy(&r[0], "U0gT", 4);
	// The length is given explicitly because the data begins with zero bytes. The value starts at
	// 48, so the short read reply of 40 bytes ends before it and holds just the key and zeros.
	memcpy(&r[48], "\x00\x00\x48\x42", 4);
	return r;
}

/* ---- IOObjectRelease -------------------------------------------------------- */

left release_zero()
{
	left l = {};
	l.result = IOObjectRelease(0);
	return l;
}

/* ---- sysctlbyname ----------------------------------------------------------- */

left identity(const char *name, bool with_buffer, size_t length)
{
	std::string buffer = untouched(16);
	left l = {};
	l.size = length;
	// A successful call need not reset errno, so an older value would otherwise end up in the
	// result.
	errno = 0;
	// The length is read and written through the same field. "Mac14,2" needs 8 bytes with its
	// terminator: 16 becomes 8, and 7 is one byte short.
	l.result = sysctlbyname(name, with_buffer ? &buffer[0] : nullptr, &l.size, nullptr, 0);
	l.error = errno;
	l.buffer = buffer;
	return l;
}

left model_in_16()
{
	return identity("hw.model", true, 16);
}
left model_in_7()
{
	return identity("hw.model", true, 7);
}
left model_size()
{
	return identity("hw.model", false, 16);
}
left cpu_count()
{
	return identity("hw.ncpu", true, 16);
}

/* ---- the table -------------------------------------------------------------- */

const char SMC[] = "smc key=Tg0U type=\"flt \" bytes=00004842\n";
const char MAC[] = "mac model=\"Mac14,2\"\n";

struct row {
	const char *what; /* the call, the case, and the Apple source it follows */
	std::string profile;
	// A plain function pointer without arguments, so each combination of arguments needs its own
	// small wrapper above.
	left (*call)();
	left expected;
};

// The explicit length in std::string("GPU die", 8) keeps the terminator as part of the expected
// bytes; without it the row would expect a sentinel there.
const row ROWS[] = {
	{"CFStringGetCString, a name that fits (CFString.c)",
         "hid product=\"GPU die\" temp=50\n",
         convert_into_256,
         {1, 0, written(std::string("GPU die", 8), NAME_BUFFER), 0, ""}},
	{"CFStringGetCString, 255 bytes in 256 (CFString.c)",
         "hid product=\"" + NAME_255 + "\" temp=50\n",
         convert_into_256,
         {1, 0, written(NAME_255 + '\0', NAME_BUFFER), 0, ""}},
	{"CFStringGetCString, 256 bytes in 256: false, only byte 0 zeroed (CFString.c 2184)",
         "hid product=\"" + NAME_256 + "\" temp=50\n",
         convert_into_256,
         {0, 0, written(std::string(1, '\0'), NAME_BUFFER), 0, ""}},
	{"CFStringGetCString, buffer size 0: false, nothing written (CFString.c 2174)",
         "hid product=\"GPU die\" temp=50\n",
         convert_into_0,
         {0, 0, untouched(NAME_BUFFER), 0, ""}},
	{"CFStringGetCString failed by the profile: nothing written",
         "hid product=\"GPU die\" temp=50\nfault call=4\n",
         convert_into_256,
         {0, 0, untouched(NAME_BUFFER), 0, ""}},

	{"IOServiceOpen, opened", SMC, open_type_0, {0, 0, "", 0, "a connection"}},
	{"IOServiceOpen refused: 0 in the handle (IOUserClient.cpp)",
         "smc service=refused\n",
         open_type_0,
         {static_cast<kern_return_t>(0xe00002e2), 0, "", 0, "0"}},
	{"IOServiceOpen of another type: 0 in the handle (IOUserClient.cpp)",
         SMC,
         open_type_1,
         {static_cast<kern_return_t>(0xe00002c2), 0, "", 0, "0"}},
	{"IOServiceOpen failed by the profile: 0 in the handle (IOUserClient.cpp)",
         std::string(SMC) + "fault call=3\n",
         open_type_0,
         {static_cast<kern_return_t>(0xe00002bc), 0, "", 0, "0"}},

	{"IOConnectCallStructMethod, key information",
         SMC,
         key_info,
         {0, 0, written(info_reply(), REPLY_BUFFER), 80, ""}},
	{"IOConnectCallStructMethod, read",
         SMC,
         read_bytes,
         {0, 0, written(read_reply(), REPLY_BUFFER), 80, ""}},
	{"IOConnectCallStructMethod failing: reply and size as passed (IOKitLib.c)",
         "smc key=Tg0U type=\"flt \" bytes=00004842 info=fail\n",
         key_info,
         {static_cast<kern_return_t>(0xe00002bc), 0, untouched(REPLY_BUFFER), 80, ""}},
	{"IOConnectCallStructMethod failed by the profile: reply and size as passed",
         std::string(SMC) + "fault exchange=1\n",
         key_info,
         {static_cast<kern_return_t>(0xe00002bc), 0, untouched(REPLY_BUFFER), 80, ""}},
	{"IOConnectCallStructMethod, wrong selector: reply and size as passed",
         SMC,
         wrong_selector,
         {static_cast<kern_return_t>(0xe00002c7), 0, untouched(REPLY_BUFFER), 80, ""}},
	{"IOConnectCallStructMethod, reply size 81: reply and size as passed (IOUserClient.cpp)",
         SMC,
         wrong_reply_size,
         {static_cast<kern_return_t>(0xe00002c2), 0, untouched(REPLY_BUFFER), 81, ""}},
	{"IOConnectCallStructMethod, short information reply: its 40 bytes only (IOKitLib.c)",
         "smc key=Tg0U type=\"flt \" bytes=00004842 info=short\n",
         key_info,
         {0, 0, written(info_reply().substr(0, 40), REPLY_BUFFER), 40, ""}},
	{"IOConnectCallStructMethod, short read reply: its 40 bytes only (IOKitLib.c)",
         "smc key=Tg0U type=\"flt \" bytes=00004842 read=short\n",
         read_bytes,
         {0, 0, written(read_reply().substr(0, 40), REPLY_BUFFER), 40, ""}},

	{"IOObjectRelease(0) succeeds (mach_port.c)", SMC, release_zero, {0, 0, "", 0, ""}},

	{"sysctlbyname, copied",
         MAC,
         model_in_16,
         {0, 0, written(std::string("Mac14,2", 8), 16), 8, ""}},
	{"sysctlbyname, buffer too small: ENOMEM, nothing copied, length 0 (kern_newsysctl.c)",
         MAC,
         model_in_7,
         {-1, ENOMEM, untouched(16), 0, ""}},
	{"sysctlbyname, no buffer: the size needed", MAC, model_size, {0, 0, untouched(16), 8, ""}},
	{"sysctlbyname, a name the machine does not give: nothing written",
         MAC,
         cpu_count,
         {-1, ENOENT, untouched(16), 16, ""}},
};

class CallOutputs : public SimMachine {};

TEST_F(CallOutputs, EachCallLeavesItsOutputsAsThePlatformDoes)
{
	for (const row &r : ROWS) {
		SCOPED_TRACE(r.what);
		// Loading anew restarts the call numbering, so a fault directive counts from this row's
		// first call.
		load(r.profile);
		EXPECT_EQ(r.expected, r.call());
		EXPECT_EQ(0, sim_live_count());
	}
}

} /* namespace */
