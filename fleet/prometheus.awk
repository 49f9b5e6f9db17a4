# Turns the report lines of hidthermal and keythermal into the Prometheus text
# exposition format, for node_exporter's textfile collector:
#
#   { hidthermal; keythermal; } | awk -f prometheus.awk > thermal.prom
#
# Any POSIX awk (the one in macOS's base system included) runs it. Each
# program's line is known by its members, so the lines may come in any order
# and may carry more members (such as the "time" and "probe" that
# thermal-log.sh adds); when a program has several lines, its last one counts.
# A temperature that is null gives no sample.
#
# The textfile writer adds lines of its own: one for each probe that failed,
# {"probe":"keythermal","failure":"signal","detail":"SIGSEGV"} (the reason a
# token, the detail one or empty), and the time of the write,
# {"write_time":1798000000}, in seconds since the epoch. Any other input is
# refused with a message on standard error, exit status 1 and no output, so
# that a wrapper keeps its old file.

# The members of one flat JSON object, in member[NAME]; 0 when the line is
# not one.
function parse(line,    n, i, pair, parts, name) {
	for (name in member)
		delete member[name]
	if (line !~ /^[ \t]*\{.*\}[ \t\r]*$/)
		return 0
	sub(/^[ \t]*\{/, "", line)
	sub(/\}[ \t\r]*$/, "", line)
	n = split(line, parts, ",")
	for (i = 1; i <= n; i++) {
		pair = parts[i]
		if (pair !~ /^[ \t]*"[a-z_]+"[ \t]*:[ \t]*[^ \t].*$/)
			return 0
		name = pair
		sub(/^[ \t]*"/, "", name)
		sub(/".*$/, "", name)
		sub(/^[^:]*:[ \t]*/, "", pair)
		sub(/[ \t]+$/, "", pair)
		member[name] = pair
	}
	return 1
}

function number_or_null(name) {
	return (name in member) && member[name] ~ /^(null|-?[0-9]+(\.[0-9]+)?)$/
}

function number(name) {
	return (name in member) && member[name] ~ /^-?[0-9]+(\.[0-9]+)?$/
}

# The status token without its quotes, or "" when it is not one.
function status() {
	if (!("status" in member) || member["status"] !~ /^"[a-z_]+"$/)
		return ""
	return substr(member["status"], 2, length(member["status"]) - 2)
}

# Whether the member is a string of letters, digits and "_", or empty.
function token(name) {
	return (name in member) && member[name] ~ /^"[A-Za-z0-9_]*"$/
}

function unquoted(name) {
	return substr(member[name], 2, length(member[name]) - 2)
}

function refuse(why) {
	printf "prometheus.awk: line %d: %s: %s\n", NR, why, $0 > "/dev/stderr"
	failed = 1
	exit 1
}

{
	if (!parse($0))
		refuse("not a JSON object of the probes")
	if ("gpu_core_c" in member) {
		if (!number_or_null("gpu_core_c") || !number_or_null("gpu_hotspot_c") ||
		    !number_or_null("soc_c") || !number("gpu_sensors") || !number("soc_sensors"))
			refuse("a temperature or count of hidthermal is missing or not a number")
		if (status() == "")
			refuse("the status of hidthermal is missing or not a token")
		hid = 1
		hid_core = member["gpu_core_c"]
		hid_hotspot = member["gpu_hotspot_c"]
		hid_soc = member["soc_c"]
		hid_gpu_count = member["gpu_sensors"]
		hid_soc_count = member["soc_sensors"]
		hid_status = status()
	} else if ("gpu_smc_c" in member) {
		if (!number_or_null("gpu_smc_c") || !number("gpu_sensor_count"))
			refuse("the temperature or count of keythermal is missing or not a number")
		if (status() == "")
			refuse("the status of keythermal is missing or not a token")
		smc = 1
		smc_gpu = member["gpu_smc_c"]
		smc_count = member["gpu_sensor_count"]
		smc_status = status()
	} else if ("failure" in member) {
		if (member["probe"] !~ /^"(hid|key)thermal"$/ || !token("failure") ||
		    unquoted("failure") == "" || !token("detail"))
			refuse("the probe, failure or detail of the writer's line is missing or not a token")
		failure[unquoted("probe")] = "reason=\"" unquoted("failure") "\"" \
			(unquoted("detail") == "" ? "" : ",detail=\"" unquoted("detail") "\"")
	} else if ("write_time" in member) {
		if (!number("write_time"))
			refuse("the write_time of the writer's line is not a number")
		write_time = member["write_time"]
	} else {
		refuse("not a line of hidthermal, keythermal or the textfile writer")
	}
}

# family NAME HELP: starts the family NAME, whose samples follow.
function family(name, help) {
	print "# HELP " name " " help
	print "# TYPE " name " gauge"
	current = name
}

# sample LABELS VALUE: a sample of the current family, none for null.
function sample(labels, value) {
	if (value == "null")
		return
	if (labels == "")
		printf "%s %s\n", current, value
	else
		printf "%s{%s} %s\n", current, labels, value
}

END {
	if (failed)
		exit 1
	failures = ("hidthermal" in failure) || ("keythermal" in failure)
	if (!hid && !smc && !failures && write_time == "") {
		print "prometheus.awk: no line of hidthermal, keythermal or the textfile writer in the input" > "/dev/stderr"
		exit 1
	}
	if (hid || smc)
		probe_families()
	if (failures) {
		family("thermal_probes_run_failure_info", "A probe that gave no line in the textfile writer's run, and how it failed: the reason (not_found, exit, signal, timeout or output) and its detail (the exit status, the signal, the time limit).")
		if ("hidthermal" in failure)
			sample("probe=\"hidthermal\"," failure["hidthermal"], 1)
		if ("keythermal" in failure)
			sample("probe=\"keythermal\"," failure["keythermal"], 1)
	}
	if (write_time != "") {
		family("thermal_probes_textfile_write_time_seconds", "When the textfile writer wrote this file, in seconds since the epoch.")
		sample("", write_time)
	}
}

# The families of the probes' own lines.
function probe_families() {
	family("thermal_probes_temperature_celsius", "Hottest reading a probe accepted of one kind of sensor (and part of it), in degrees Celsius.")
	if (hid) {
		sample("probe=\"hidthermal\",sensor=\"gpu\",part=\"core\"", hid_core)
		sample("probe=\"hidthermal\",sensor=\"gpu\",part=\"hotspot\"", hid_hotspot)
		sample("probe=\"hidthermal\",sensor=\"soc\"", hid_soc)
	}
	if (smc)
		sample("probe=\"keythermal\",sensor=\"gpu\"", smc_gpu)
	family("thermal_probes_readings", "Number of readings a probe accepted of one kind of sensor, the sensor label as the temperatures have it.")
	if (hid) {
		sample("probe=\"hidthermal\",sensor=\"gpu\"", hid_gpu_count)
		sample("probe=\"hidthermal\",sensor=\"soc\"", hid_soc_count)
	}
	if (smc)
		sample("probe=\"keythermal\",sensor=\"gpu\"", smc_count)
	family("thermal_probes_status_info", "The status token a probe printed, as the status label.")
	if (hid)
		sample("probe=\"hidthermal\",status=\"" hid_status "\"", 1)
	if (smc)
		sample("probe=\"keythermal\",status=\"" smc_status "\"", 1)
}
