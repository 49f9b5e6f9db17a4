#!/bin/sh
# prometheus_test.sh BIN_DIR CHECK_OUTPUT FLEET_DIR SIMULATED UNPACKED_BIN
#
# The filter, read back by node_exporter's textfile collector: prometheus.awk
# under every awk at hand (the system's, and the BWK awk of a Mac's base
# system where it is installed as original-awk). For the
# lines the built probes print (with SIMULATED=1, on simulated machines that
# give every status token) and for a fixed line of every status token, each
# number in the lines comes back as its sample, a null temperature as no
# sample, and the status as the one thermal_probes_status_info of its probe,
# without a parse error. The names, labels and help texts are pinned for one
# pair of lines, and input that is not the probes' lines is refused.
# node_exporter is looked for in UNPACKED_BIN (where tools/install-deps
# unpacks Debian's, which is not installed as a package: that would start a
# service), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
bin=$1 check_output=$2 fleet=$3 simulated=$4 unpacked_bin=$5
need jq curl awk
stack_program exporter "$unpacked_bin" prometheus-node-exporter node_exporter

# The fixed lines are lines the programs can print, and show every token.
check_samples() { # KIND SAMPLES
	printf '%s\n' "$2" | while IFS= read -r line; do
		printf '%s\n' "$line" | "$check_output" "$1" 2>&1 || echo "rejected: $line"
	done > "$scratch/rejected"
	[ ! -s "$scratch/rejected" ] || fail "fixed $1 lines: $(cat "$scratch/rejected")"
	printf '%s\n' "$2" | jq -r .status | sort -u > "$scratch/shown"
	tokens "$1" "$scratch/defined"
	cmp -s "$scratch/defined" "$scratch/shown" || fail "the fixed $1 lines do not show every $1 token"
}
check_samples hid "$HID_SAMPLES"
check_samples smc "$SMC_SAMPLES"

# node_exporter on a free loopback port, reading $textdir.
textdir=$scratch/textfile
mkdir "$textdir"
pid=
cleanup() {
	[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
	rm -rf "$scratch" "$plain"
}
start_exporter() {
	for attempt in 1 2 3 4 5; do
		port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
		"$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
			--collector.textfile --collector.textfile.directory="$textdir" \
			--web.disable-exporter-metrics > "$scratch/exporter.log" 2>&1 &
		pid=$!
		for i in $(seq 100); do
			curl -fsS "http://127.0.0.1:$port/metrics" > /dev/null 2>&1 && return 0
			kill -0 "$pid" 2>/dev/null || break
			sleep 0.1
		done
		kill "$pid" 2>/dev/null
		wait "$pid" 2>/dev/null
		pid=
	done
	echo "FAIL: node_exporter did not start:" >&2
	cat "$scratch/exporter.log" >&2
	exit 1
}
start_exporter

# run_filter: prometheus.awk under the awk of this round ($filter) on
# standard input.
run_filter() {
	"$filter" -f "$fleet/prometheus.awk"
}

# scrape LINES: the filter's text for LINES, as node_exporter serves it, in
# $scratch/metrics; nonzero when the filter refused the lines. node_exporter
# gives every sample of a family the labels of all of them, an empty part
# where a temperature has none; an empty label is no label to Prometheus,
# and none is kept here.
scrape() {
	printf '%s\n' "$1" | run_filter > "$textdir/.thermal.prom.tmp" 2> "$scratch/filter.err" ||
		return 1
	mv "$textdir/.thermal.prom.tmp" "$textdir/thermal.prom"
	curl -fsS "http://127.0.0.1:$port/metrics" > "$scratch/served" ||
		fail "node_exporter did not answer"
	sed 's/part="",//' "$scratch/served" > "$scratch/metrics"
	grep -qx 'node_textfile_scrape_error 0' "$scratch/metrics" ||
		fail "$filter: node_exporter could not parse the filter's text for: $1 $(cat "$scratch/exporter.log")"
}

# served TEXT WHAT LINE...: TEXT scraped, and each LINE's members among the
# samples; a failure that names WHAT when the filter refuses TEXT.
served() {
	text=$1 what=$2
	shift 2
	scrape "$text" || { fail "$filter refused $what: $(cat "$scratch/filter.err")"; return; }
	for one; do roundtrip "$one"; done
}

# roundtrip LINE: LINE's members are in $scratch/metrics as their samples.
roundtrip() {
	line=$1
	case $line in
	*'"gpu_core_c"'*)
		program=hidthermal
		pairs="gpu_core_c=thermal_probes_temperature_celsius:core:gpu gpu_hotspot_c=thermal_probes_temperature_celsius:hotspot:gpu"
		pairs="$pairs soc_c=thermal_probes_temperature_celsius::soc gpu_sensors=thermal_probes_readings::gpu soc_sensors=thermal_probes_readings::soc" ;;
	*)
		program=keythermal
		pairs="gpu_smc_c=thermal_probes_temperature_celsius::gpu gpu_sensor_count=thermal_probes_readings::gpu" ;;
	esac
	# The line's members, one jq for all of them.
	printf '%s\n' "$line" | jq -r 'to_entries[] | "\(.key)=\(.value)"' > "$scratch/members"
	for pair in $pairs; do
		# MEMBER=FAMILY:PART:SENSOR, the labels sorted as node_exporter
		# serves them.
		member=${pair%%=*} family=${pair#*=}
		sensor=${family##*:} family=${family%:*}
		part=${family##*:} family=${family%:*}
		series="$family{${part:+part=\"$part\",}probe=\"$program\",sensor=\"$sensor\"}"
		want=$(sed -n "s/^$member=//p" "$scratch/members")
		got=$(awk -v m="$series" '$1 == m { print $2 }' "$scratch/metrics")
		if [ "$want" = null ]; then
			[ -z "$got" ] || fail "$filter: $series has a sample ($got) for a null $member in $line"
		elif [ -z "$got" ] || ! awk -v a="$want" -v b="$got" 'BEGIN { exit !(a == b) }'; then
			fail "$filter: $series is '$got', not $want, for $line"
		fi
	done
	status=$(sed -n 's/^status=//p' "$scratch/members")
	grep "^thermal_probes_status_info{probe=\"$program\"" "$scratch/metrics" > "$scratch/status"
	printf 'thermal_probes_status_info{probe="%s",status="%s"} 1\n' "$program" "$status" | cmp -s - "$scratch/status" ||
		fail "$filter: the status of $program is '$(cat "$scratch/status")' for $line"
}

# live PROFILE: the built probes' lines on the machine PROFILE describes
# (empty: the default machine, or the real one), through the filter.
live() {
	if [ -n "$1" ]; then
		printf '%s\n' "$1" | tr ';' '\n' > "$scratch/machine.profile"
		export THERMAL_SIM_PROFILE="$scratch/machine.profile"
	fi
	hid=$("$bin/hidthermal") || fail "hidthermal failed"
	smc=$("$bin/keythermal") || fail "keythermal failed"
	unset THERMAL_SIM_PROFILE
	printf '%s\n' "$hid" | "$check_output" hid || fail "hidthermal printed no valid line: $hid"
	printf '%s\n' "$smc" | "$check_output" smc || fail "keythermal printed no valid line: $smc"
	served "$hid
$smc" "the probes' lines" "$hid" "$smc"
}
# The filter under every awk at hand in turn. (The loop's body is not
# indented: it holds here-documents and two-line strings.)
for filter in $awks; do
unset THERMAL_SIM_PROFILE
live ""
if [ "$simulated" = 1 ]; then
	# Simulated machines (lines of a profile joined by ';') and the statuses
	# the probes give on them.
	while IFS='|' read -r profile hid_status smc_status; do
		live "$profile"
		got="$(printf '%s\n' "$hid" | jq -r .status) $(printf '%s\n' "$smc" | jq -r .status)"
		[ "$got" = "$hid_status $smc_status" ] ||
			fail "on the machine '$profile' the probes say $got, not $hid_status $smc_status"
	done <<'END'
fault dlopen|iokit_unavailable|gpu_smc_not_exposed
fault dlsym=IOHIDEventGetFloatValue;smc service=absent|iohid_symbols_unavailable|apple_smc_unavailable
fault client;smc service=refused|iohid_client_unavailable|apple_smc_access_unavailable
fault number=2|matching_failed|gpu_smc_not_exposed
fault services|sensors_unavailable|gpu_smc_not_exposed
# no sensor, no key|no_readable_gpu_or_soc_sensor|gpu_smc_not_exposed
hid product="PMU tdie1" temp=0.0;hid product="GPU Junction" temp=115;smc key=Tg0U type="flt " bytes=00004842|ok|ok
END
fi

# Every fixed line, each hidthermal line paired with a keythermal line.
smc_count=$(printf '%s\n' "$SMC_SAMPLES" | wc -l)
i=0
printf '%s\n' "$HID_SAMPLES" > "$scratch/hid_samples"
while IFS= read -r hid_line; do
	smc_line=$(printf '%s\n' "$SMC_SAMPLES" | sed -n "$((i % smc_count + 1))p")
	i=$((i + 1))
	served "$hid_line
$smc_line" "$hid_line $smc_line" "$hid_line" "$smc_line"
done < "$scratch/hid_samples"

# The logger's lines, in the other order, with a program's earlier line
# before its last: the last line of each program counts.
old='{"time":"2026-12-15T06:00:00Z","probe":"hidthermal","gpu_core_c":30.00,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":1,"soc_sensors":0,"status":"ok"}'
new='{"time":"2026-12-15T06:00:10Z","probe":"hidthermal","gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"sensors_unavailable"}'
smc_line='{"time":"2026-12-15T06:00:10Z","probe":"keythermal","status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}'
served "$old
$smc_line
$new" "the logger's lines" "$new" "$smc_line"
done

# Names, labels, help texts and types, as a collector serves them, the same
# for every filter.
for filter in $awks; do
	scrape '{"gpu_core_c":52.50,"gpu_hotspot_c":60.00,"soc_c":41.25,"gpu_sensors":3,"soc_sensors":2,"status":"ok"}
{"status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}' || fail "$filter refused two ok lines"
	grep -E '^(# (HELP|TYPE) )?thermal_' "$scratch/metrics" > "$scratch/ours"
	cat > "$scratch/expected" <<'END'
# HELP thermal_probes_readings Number of readings a probe accepted of one kind of sensor, the sensor label as the temperatures have it.
# TYPE thermal_probes_readings gauge
thermal_probes_readings{probe="hidthermal",sensor="gpu"} 3
thermal_probes_readings{probe="hidthermal",sensor="soc"} 2
thermal_probes_readings{probe="keythermal",sensor="gpu"} 3
# HELP thermal_probes_status_info The status token a probe printed, as the status label.
# TYPE thermal_probes_status_info gauge
thermal_probes_status_info{probe="hidthermal",status="ok"} 1
thermal_probes_status_info{probe="keythermal",status="ok"} 1
# HELP thermal_probes_temperature_celsius Hottest reading a probe accepted of one kind of sensor (and part of it), in degrees Celsius.
# TYPE thermal_probes_temperature_celsius gauge
thermal_probes_temperature_celsius{probe="hidthermal",sensor="soc"} 41.25
thermal_probes_temperature_celsius{probe="keythermal",sensor="gpu"} 55.25
thermal_probes_temperature_celsius{part="core",probe="hidthermal",sensor="gpu"} 52.5
thermal_probes_temperature_celsius{part="hotspot",probe="hidthermal",sensor="gpu"} 60
END
	if ! cmp -s "$scratch/expected" "$scratch/ours"; then
		fail "$filter: the metrics of two ok lines differ from the expected text:"
		diff "$scratch/expected" "$scratch/ours" >&2
	fi
done

# Input that is not the probes' lines stops each filter with an error, and
# it writes nothing.
for filter in $awks; do
	while IFS='|' read -r what input; do
		if printf '%s' "$input" | run_filter > "$scratch/out" 2>/dev/null || [ -s "$scratch/out" ]; then
			fail "$filter accepted $what"
		fi
	done <<'END'
no line at all|
a line of neither program|{"temperature":50}
a line that is not JSON|gpu 50 C
a temperature given as a string|{"status":"ok","gpu_smc_c":"55.25","gpu_sensor_count":3}
a line without its counts|{"gpu_core_c":52.50,"gpu_hotspot_c":null,"soc_c":null,"status":"ok"}
a status that is no token|{"status":"ok\"} 1\nx{a=\"","gpu_smc_c":null,"gpu_sensor_count":0}
END
done
finish
