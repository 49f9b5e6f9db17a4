#include "hid_run.h"

#include "hid_source.h"
#include "temp_json.h"
#include "temp_stat.h"

/* Readings below this are not accepted; TEMP_MAX_C is the upper bound. */
static constexpr double HID_TEMP_MIN_C = 0.0;

hid_verdict hid_judge_reading(bool has_event, double t)
{
	// Tested first: without an event the caller's t is still 0, which the range test would accept
	// as a real reading.
	if (!has_event)
		return HID_NO_EVENT;
	if (!is_finite_reading(t))
		return HID_NOT_FINITE;
	// Both bounds are accepted values. A NaN compares false with each of them and would pass here,
	// so the finite test has to come before.
	if (t < HID_TEMP_MIN_C || t > TEMP_MAX_C)
		return HID_OUT_OF_RANGE;
	return HID_ACCEPTED;
}

int hid_services_visited(long listed)
{
	// Capped while still a long, so the cast cannot lose bits: 600 listed gives 512.
	if (listed > HID_MAX_SERVICES)
		return HID_MAX_SERVICES;
	return static_cast<int>(listed);
}

void hid_stats_init(hid_stats *stats)
{
	temp_stat_init(&stats->gpu_core);
	temp_stat_init(&stats->gpu_hotspot);
	temp_stat_init(&stats->soc);
}

void hid_stats_add(hid_stats *stats, sensor_class cls, double t)
{
	if (cls == SENSOR_GPU_HOTSPOT)
		temp_stat_add(&stats->gpu_hotspot, t);
	else if (cls == SENSOR_GPU_CORE)
		temp_stat_add(&stats->gpu_core, t);
	else
		temp_stat_add(&stats->soc, t);
}

const char *hid_stats_status(const hid_stats *stats)
{
	if (stats->gpu_core.accepted != 0 || stats->gpu_hotspot.accepted != 0 ||
	    stats->soc.accepted != 0)
		return HID_STATUS_OK;
	return HID_STATUS_NO_READABLE;
}

static void visit_services(hid_source *source, hid_stats *stats)
{
	int count = hid_services_visited(hid_service_count(source));
	for (int i = 0; i < count; i++) {
		char name[NAME_BUF_SIZE];
		// The name read also makes service i the current one, which the temperature read below
		// relies on.
		if (!hid_service_name(source, i, name))
			continue;
		sensor_class cls = classify_sensor(name);
		if (cls == SENSOR_NONE)
			continue;
		double t = 0;
		bool has_event = hid_service_temperature(source, &t);
		if (hid_judge_reading(has_event, t) == HID_ACCEPTED)
			hid_stats_add(stats, cls, t);
	}
}

void hid_print_report(FILE *out, const hid_stats *stats, const char *status)
{
	fputs("{\"gpu_core_c\":", out);
	print_temp_value(out, stats->gpu_core.max_c);
	fputs(",\"gpu_hotspot_c\":", out);
	print_temp_value(out, stats->gpu_hotspot.max_c);
	fputs(",\"soc_c\":", out);
	print_temp_value(out, stats->soc.max_c);
	fprintf(out, ",\"gpu_sensors\":%d,\"soc_sensors\":%d,\"status\":\"%s\"}\n",
	        static_cast<int>(stats->gpu_core.accepted + stats->gpu_hotspot.accepted),
	        static_cast<int>(stats->soc.accepted), status);
}

void hid_run(FILE *out)
{
	hid_stats stats;
	hid_stats_init(&stats);

	hid_source source;
	hid_open_failure failure;
	const char *status = hid_open_source(&source, &failure);
	if (status == nullptr) {
		visit_services(&source, &stats);
		status = hid_stats_status(&stats);
		// Closed only after a successful open, since a failed one holds nothing.
		hid_close_source(&source);
	}
	hid_print_report(out, &stats, status);
}
