/* The HID part of the profile: a line for every sensor the probes' matching
 * lists, or the fault that stopped the open. */
#include <string.h>

#include <CoreFoundation/CoreFoundation.h>

#include "capture.h"
#include "hid_run.h"
#include "hid_source.h"
#include "profile_text.h"
#include "temp_stat.h"

/* The longest name kept whole is one byte less. */
enum { WHOLE_NAME_SIZE = 1024 };

static const char *const CLASS_NAMES[] = {"unclassified", "GPU core", "GPU hotspot", "SoC"};

/* One service as the capture read it. */
struct service_view {
	char seen[NAME_BUF_SIZE]; /* the name as hidthermal is given it */
	bool has_product;
	hid_product product;
	char whole[WHOLE_NAME_SIZE]; /* the whole name, of length bytes */
	size_t length;
	bool has_temperature;
	double celsius;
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

/* The length of the name in view->whole, which was filled with 0xFF before
 * the conversion. After a good one the last zero byte is the terminator (a
 * name may hold zero bytes); after a failed one, the bytes it wrote are
 * those a second conversion over zeros agrees with. */
static size_t whole_length(hid_source *source, int index, const service_view *view)
{
	size_t length = WHOLE_NAME_SIZE - 1;
	if (view->product.converted) {
		while (length > 0 && view->whole[length] != '\0')
			length--;
		return length;
	}
	char zeroed[WHOLE_NAME_SIZE];
	hid_product again;
	memset(zeroed, 0, sizeof zeroed);
	if (!hid_service_product(source, index, zeroed, WHOLE_NAME_SIZE, &again))
		return 0;
	length = 0;
	while (length < WHOLE_NAME_SIZE - 1 && zeroed[length] == view->whole[length])
		length++;
	return length;
}

static void read_service(hid_source *source, int index, service_view *view)
{
	hid_service_name(source, index, view->seen);
	memset(view->whole, 0xFF, sizeof view->whole);
	view->length = 0;
	view->has_product =
		hid_service_product(source, index, view->whole, WHOLE_NAME_SIZE, &view->product);
	if (view->has_product && view->product.is_string)
		view->length = whole_length(source, index, view);
	view->has_temperature = hid_service_temperature(source, index, &view->celsius);
}

/* What hidthermal makes of the service, as the line's comment. */
static void write_verdict(FILE *out, int index, const service_view *view)
{
	fputs("  # ", out);
	if (index >= HID_MAX_SERVICES) {
		fprintf(out, "past the %d services hidthermal visits\n", HID_MAX_SERVICES);
		return;
	}
	if (!view->has_product) {
		fputs("no Product: not read\n", out);
		return;
	}
	if (!view->product.is_string) {
		fputs("the Product is not a name: not read\n", out);
		return;
	}
	sensor_class cls = classify_sensor(view->seen);
	double t = view->celsius;
	fputs(CLASS_NAMES[cls], out);
	if (cls == SENSOR_NONE)
		fputs(": not read", out);
	else if (!view->has_temperature)
		fputs(", no temperature event", out);
	else if (!is_finite_reading(t))
		fputs(", not finite", out);
	else if (t < HID_TEMP_MIN_C || t > TEMP_MAX_C)
		fputs(", out of range", out);
	else
		fputs(", accepted", out);
	if (view->length >= NAME_BUF_SIZE)
		fprintf(out, "; hidthermal reads the first %d of the name's %zu bytes",
		        NAME_BUF_SIZE - 1, view->length);
	fputs("\n", out);
}

/* Comment lines on what a replay would not give as this machine did. */
static void write_notes(FILE *out, const service_view *view)
{
	if (view->has_product && !view->product.is_string &&
	    view->product.type_id != CFNumberGetTypeID())
		fprintf(out,
		        "# The Product above is of type id %lu, not a number; a replay gives "
		        "a number, which hidthermal passes over alike.\n",
		        view->product.type_id);
	if (!view->has_product || !view->product.is_string)
		return;
	if (!view->product.converted)
		fprintf(out,
		        "# The name above did not convert to UTF-8 in %d bytes: the line holds "
		        "the %zu bytes the conversion wrote.\n",
		        WHOLE_NAME_SIZE, view->length);
	/* A replay gives hidthermal the first NAME_BUF_SIZE - 1 bytes of the name. */
	char replayed[NAME_BUF_SIZE];
	memset(replayed, 0, sizeof replayed);
	memcpy(replayed, view->whole,
	       view->length < NAME_BUF_SIZE ? view->length : NAME_BUF_SIZE - 1);
	if (memcmp(replayed, view->seen, NAME_BUF_SIZE) != 0) {
		fputs("# hidthermal was given the name ", out);
		profile_quoted(out, view->seen, strnlen(view->seen, NAME_BUF_SIZE));
		fputs(" instead, which no profile reproduces.\n", out);
	}
}

static void write_service(FILE *out, int index, const service_view *view)
{
	fputs("hid product=", out);
	if (!view->has_product)
		fputs("none", out);
	else if (!view->product.is_string)
		fputs("number", out);
	else
		profile_quoted(out, view->whole, view->length);
	fputs(" temp=", out);
	if (view->has_temperature)
		profile_number(out, view->celsius);
	else
		fputs("none", out);
	write_verdict(out, index, view);
	write_notes(out, view);
}

void capture_hid(FILE *out)
{
	fprintf(out, "\n# HID temperature sensors: the services of usage page 0xFF00 and usage 5, "
	             "in the order listed.\n");
	hid_source source;
	hid_open_failure failure;
	const char *status = hid_open_source_detailed(&source, &failure);
	if (status != nullptr) {
		write_open_fault(out, status, &failure);
		return;
	}
	long total = hid_service_total(&source);
	for (long i = 0; i < total; i++) {
		service_view view;
		read_service(&source, static_cast<int>(i), &view);
		write_service(out, static_cast<int>(i), &view);
	}
	hid_close_source(&source);
}
