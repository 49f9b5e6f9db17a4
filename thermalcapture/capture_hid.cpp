/* The HID part of the profile: a line for every sensor the probes' matching
 * lists, or the fault that stopped the open. */
#include <string.h>

#include "capture.h"
#include "hid_product_whole.h"
#include "hid_run.h"
#include "hid_source.h"
#include "profile_text.h"

/* The most bytes of a name the capture reads; a longer name is cut, at a
 * character, and a comment says so. */
enum { NAME_BOUND = 1024 };

static const char *const CLASS_NAMES[] = {"unclassified", "GPU core", "GPU hotspot", "SoC"};

/* One service as the capture read it: the name as hidthermal is given it
 * (seen), and the name read whole. */
struct service_view {
	hid_product seen_type; /* what hidthermal's Product was */
	hid_whole_product product;
	double celsius;
	char seen[NAME_BUF_SIZE];
	unsigned char whole[NAME_BOUND]; /* the name's UTF-8 form, or its first bytes */
	bool seen_product;               /* hidthermal found a Product */
	bool has_product;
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

static void read_service(hid_source *source, int index, service_view *view)
{
	*view = service_view();
	/* hid_service_name's read, which also tells what the Product was. */
	view->seen_product =
		hid_service_product(source, index, view->seen, NAME_BUF_SIZE, &view->seen_type);
	view->has_product =
		hid_service_whole_product(source, view->whole, NAME_BOUND, &view->product);
	view->has_temperature = hid_service_temperature(source, &view->celsius);
}

/* A name that does not fit hidthermal's buffer, which hidthermal is given
 * as an empty name, as a Mac gives it. */
static long whole_size(const hid_whole_product *product)
{
	return product->measured ? product->size : product->length;
}

static bool read_as_empty(const service_view *view)
{
	return view->product.is_string && whole_size(&view->product) >= NAME_BUF_SIZE &&
	       view->seen[0] == '\0';
}

/* What hidthermal makes of the service, as the line's comment; the
 * reading it accepts is folded into account. */
static void write_hid_verdict(FILE *out, bool visited, const service_view *view,
                              hid_account *account)
{
	fputs("  # ", out);
	if (!visited) {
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
		        "a name of %ld bytes, more than the %d hidthermal reads: it reads an empty "
		        "name, never classified, not counted\n",
		        whole_size(&view->product), NAME_BUF_SIZE - 1);
		return;
	}
	sensor_class cls = classify_sensor(view->seen);
	fputs(CLASS_NAMES[cls], out);
	if (cls == SENSOR_NONE) {
		fputs(": not read\n", out);
		return;
	}
	switch (hid_judge_reading(view->has_temperature, view->celsius)) {
	case HID_NO_EVENT:
		fputs(", no temperature event\n", out);
		break;
	case HID_NOT_FINITE:
		fputs(", not finite\n", out);
		break;
	case HID_OUT_OF_RANGE:
		fputs(", out of range\n", out);
		break;
	case HID_ACCEPTED:
		fputs(", accepted\n", out);
		hid_stats_add(&account->stats, cls, view->celsius);
		break;
	}
}

/* Comment lines on what the line does not hold whole, or what a replay
 * would not give as this machine did. */
static void write_notes(FILE *out, const service_view *view)
{
	const hid_whole_product *product = &view->product;
	if (view->has_product && !product->is_string && !hid_product_is_number(product->type_id))
		fprintf(out,
		        "# The Product above is of type id %lu, not a number; a replay gives "
		        "a number, which hidthermal passes over alike.\n",
		        product->type_id);
	if (!product->is_string)
		return;
	if (product->converted != product->units && product->measured && product->size > NAME_BOUND)
		fprintf(out,
		        "# The name above is %ld bytes: the line holds its first %ld, the whole "
		        "characters that fit in the %d bytes the capture reads.\n",
		        product->size, product->length, NAME_BOUND);
	else if (product->converted != product->units)
		fprintf(out,
		        "# The name above did not convert whole to UTF-8: the line holds the %ld "
		        "bytes of its first %ld of %ld UTF-16 units.\n",
		        product->length, product->converted, product->units);
	/* A replay gives hidthermal the line's name when it fits its buffer,
	 * and an empty name when it does not, as a Mac does. */
	char replayed[NAME_BUF_SIZE];
	memset(replayed, 0, sizeof replayed);
	if (product->length < NAME_BUF_SIZE)
		memcpy(replayed, view->whole, static_cast<size_t>(product->length));
	/* hidthermal reads a name up to its first zero byte. */
	if (strncmp(replayed, view->seen, NAME_BUF_SIZE) != 0) {
		fputs("# hidthermal was given the name ", out);
		profile_quoted(out, view->seen, strnlen(view->seen, NAME_BUF_SIZE));
		fputs(" instead, which no profile reproduces.\n", out);
	}
}

static void write_service(FILE *out, bool visited, const service_view *view, hid_account *account)
{
	fputs("hid product=", out);
	if (!view->has_product)
		fputs("none", out);
	else if (!view->product.is_string)
		fputs("number", out);
	else
		profile_quoted(out, reinterpret_cast<const char *>(view->whole),
		               static_cast<size_t>(view->product.length));
	fputs(" temp=", out);
	if (view->has_temperature)
		profile_number(out, view->celsius);
	else
		fputs("none", out);
	write_hid_verdict(out, visited, view, account);
	write_notes(out, view);
}

void capture_hid(FILE *out, hid_account *account)
{
	hid_stats_init(&account->stats);
	fprintf(out, "\n# HID temperature sensors: the services of usage page 0xFF00 and usage 5, "
	             "in the order listed.\n");
	hid_source source;
	hid_open_failure failure;
	account->status = hid_open_source(&source, &failure);
	if (account->status != nullptr) {
		write_open_fault(out, account->status, &failure);
		return;
	}
	long total = hid_service_count(&source);
	if (total == 0)
		fprintf(out, "# No sensor was listed: hidthermal reports %s.\n",
		        HID_STATUS_NO_READABLE);
	int visited = hid_services_visited(total);
	for (long i = 0; i < total; i++) {
		service_view view;
		read_service(&source, static_cast<int>(i), &view);
		write_service(out, i < visited, &view, account);
	}
	hid_close_source(&source);
	account->status = hid_stats_status(&account->stats);
}
