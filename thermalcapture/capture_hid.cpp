/* The HID part of the profile: a line for every sensor the probes' matching
 * lists, or the fault that stopped the open. */
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "capture.h"
#include "hid_run.h"
#include "hid_source.h"
#include "profile_text.h"

/* The most bytes of a name the capture reads; a longer name is cut, at a
 * character, and a comment says so. */
enum { NAME_BOUND = 1024 };

/* The binding's type for the property call, which the capture makes again
 * to read the name whole. */
typedef CFTypeRef (*copy_property_fn)(CFTypeRef service, CFStringRef key);

static const char *const CLASS_NAMES[] = {"unclassified", "GPU core", "GPU hotspot", "SoC"};

/* One service as the capture read it: the name as hidthermal is given it
 * (seen), and the name read whole. */
struct service_view {
	hid_product seen_type; /* what hidthermal's Product was */
	unsigned long type_id; /* the Product's, read whole */
	size_t length;         /* of whole */
	CFIndex units;         /* the name's length in UTF-16 units */
	CFIndex converted;     /* the units the bytes in whole hold */
	size_t size;           /* the whole name's UTF-8 size, when measured */
	double celsius;
	char seen[NAME_BUF_SIZE];
	UInt8 whole[NAME_BOUND]; /* the name's UTF-8 form, or its first length bytes */
	bool seen_product;       /* hidthermal found a Product */
	bool has_product;
	bool is_string;
	bool measured;
	bool has_temperature;
};

static void write_open_fault(FILE *out, const char *status, const hid_open_failure *failure)
{
	fprintf(out, "# The sensors could not be listed: hidthermal reports %s.\n", status);
	if (status == HID_STATUS_IOKIT_UNAVAILABLE)
		fputs("fault dlopen  # IOKit could not be loaded\n", out);
	for (int i = 0; i < HID_FUNCTION_COUNT; i++)
		if (failure->missing[i])
			fprintf(out, "fault dlsym=%s  # not found in IOKit\n",
			        hid_function_names[i]);
	if (status == HID_STATUS_CLIENT_UNAVAILABLE)
		fputs("fault client  # the event-system client could not be created\n", out);
	if (failure->number_failed[0])
		fputs("fault number=1  # the usage page number could not be made\n", out);
	if (failure->number_failed[1])
		fputs("fault number=2  # the usage number could not be made\n", out);
	if (status == HID_STATUS_MATCHING_FAILED && !failure->number_failed[0] &&
	    !failure->number_failed[1])
		fputs("fault dictionary  # the matching dictionary could not be made\n", out);
	if (status == HID_STATUS_SENSORS_UNAVAILABLE)
		fputs("fault services  # the list of services could not be copied\n", out);
}

/* The name's UTF-8 form as CoreFoundation counts it, then as many of its
 * whole characters as NAME_BOUND bytes hold. */
static void read_whole_name(CFStringRef name, service_view *view)
{
	view->units = CFStringGetLength(name);
	CFRange all = CFRangeMake(0, view->units);
	CFIndex size = 0;
	view->measured = CFStringGetBytes(name, all, kCFStringEncodingUTF8, 0, false, nullptr, 0,
	                                  &size) == view->units;
	view->size = view->measured ? static_cast<size_t>(size) : 0;
	CFIndex used = 0;
	view->converted = CFStringGetBytes(name, all, kCFStringEncodingUTF8, 0, false, view->whole,
	                                   NAME_BOUND, &used);
	view->length = static_cast<size_t>(used);
}

/* The Product again, read whole; the call that read seen left the service
 * in source->service. */
static void read_product(hid_source *source, service_view *view)
{
	CFTypeRef value = reinterpret_cast<copy_property_fn>(source->service_copy_property)(
		source->service, CFSTR("Product"));
	view->has_product = value != nullptr;
	if (value == nullptr)
		return;
	view->type_id = CFGetTypeID(value);
	view->is_string = view->type_id == CFStringGetTypeID();
	if (view->is_string)
		read_whole_name(static_cast<CFStringRef>(value), view);
	CFRelease(value);
}

static void read_service(hid_source *source, int index, service_view *view)
{
	*view = service_view();
	/* hid_service_name's read, which also tells what the Product was. */
	view->seen_product =
		hid_service_product(source, index, view->seen, NAME_BUF_SIZE, &view->seen_type);
	read_product(source, view);
	view->has_temperature = hid_service_temperature(source, index, &view->celsius);
}

/* A name that does not fit hidthermal's buffer, which hidthermal is given
 * as an empty name, as a Mac gives it. */
static bool read_as_empty(const service_view *view)
{
	size_t size = view->measured ? view->size : view->length;
	return view->is_string && size >= NAME_BUF_SIZE && view->seen[0] == '\0';
}

/* What hidthermal makes of the service, as the line's comment; the
 * reading it accepts is folded into account. */
static void write_verdict(FILE *out, int index, const service_view *view, hid_account *account)
{
	fputs("  # ", out);
	if (index >= HID_MAX_SERVICES) {
		fprintf(out, "past the %d services hidthermal visits\n", HID_MAX_SERVICES);
		return;
	}
	if (!view->seen_product) {
		fputs("no Product: not read\n", out);
		return;
	}
	if (!view->seen_type.is_string) {
		fputs("the Product is not a name: not read\n", out);
		return;
	}
	if (read_as_empty(view)) {
		fprintf(out,
		        "a name of %zu bytes, more than the %d hidthermal reads: it reads an empty "
		        "name, never classified, not counted\n",
		        view->measured ? view->size : view->length, NAME_BUF_SIZE - 1);
		return;
	}
	sensor_class cls = classify_sensor(view->seen);
	double t = view->celsius;
	fputs(CLASS_NAMES[cls], out);
	if (cls == SENSOR_NONE) {
		fputs(": not read\n", out);
		return;
	}
	if (!view->has_temperature)
		fputs(", no temperature event\n", out);
	else if (!is_finite_reading(t))
		fputs(", not finite\n", out);
	else if (t < HID_TEMP_MIN_C || t > TEMP_MAX_C)
		fputs(", out of range\n", out);
	else {
		fputs(", accepted\n", out);
		hid_stats_add(&account->stats, cls, t);
	}
}

/* Comment lines on what the line does not hold whole, or what a replay
 * would not give as this machine did. */
static void write_notes(FILE *out, const service_view *view)
{
	if (view->has_product && !view->is_string && view->type_id != CFNumberGetTypeID())
		fprintf(out,
		        "# The Product above is of type id %lu, not a number; a replay gives "
		        "a number, which hidthermal passes over alike.\n",
		        view->type_id);
	if (!view->is_string)
		return;
	if (view->converted != view->units && view->measured && view->size > NAME_BOUND)
		fprintf(out,
		        "# The name above is %zu bytes: the line holds its first %zu, the whole "
		        "characters that fit in the %d bytes the capture reads.\n",
		        view->size, view->length, NAME_BOUND);
	else if (view->converted != view->units)
		fprintf(out,
		        "# The name above did not convert whole to UTF-8: the line holds the %zu "
		        "bytes of its first %ld of %ld UTF-16 units.\n",
		        view->length, static_cast<long>(view->converted),
		        static_cast<long>(view->units));
	/* A replay gives hidthermal the line's name when it fits its buffer,
	 * and an empty name when it does not, as a Mac does. */
	char replayed[NAME_BUF_SIZE];
	memset(replayed, 0, sizeof replayed);
	if (view->length < NAME_BUF_SIZE)
		memcpy(replayed, view->whole, view->length);
	/* hidthermal reads a name up to its first zero byte. */
	if (strncmp(replayed, view->seen, NAME_BUF_SIZE) != 0) {
		fputs("# hidthermal was given the name ", out);
		profile_quoted(out, view->seen, strnlen(view->seen, NAME_BUF_SIZE));
		fputs(" instead, which no profile reproduces.\n", out);
	}
}

static void write_service(FILE *out, int index, const service_view *view, hid_account *account)
{
	fputs("hid product=", out);
	if (!view->has_product)
		fputs("none", out);
	else if (!view->is_string)
		fputs("number", out);
	else
		profile_quoted(out, reinterpret_cast<const char *>(view->whole), view->length);
	fputs(" temp=", out);
	if (view->has_temperature)
		profile_number(out, view->celsius);
	else
		fputs("none", out);
	write_verdict(out, index, view, account);
	write_notes(out, view);
}

void capture_hid(FILE *out, hid_account *account)
{
	hid_stats_init(&account->stats);
	fprintf(out, "\n# HID temperature sensors: the services of usage page 0xFF00 and usage 5, "
	             "in the order listed.\n");
	hid_source source;
	hid_open_failure failure;
	account->status = hid_open_source_detailed(&source, &failure);
	if (account->status != nullptr) {
		write_open_fault(out, account->status, &failure);
		return;
	}
	long total = hid_service_total(&source);
	if (total == 0)
		fprintf(out, "# No sensor was listed: hidthermal reports %s.\n",
		        HID_STATUS_NO_READABLE);
	for (long i = 0; i < total; i++) {
		service_view view;
		read_service(&source, static_cast<int>(i), &view);
		write_service(out, static_cast<int>(i), &view, account);
	}
	hid_close_source(&source);
	account->status = hid_stats_status(&account->stats);
}
