#!/bin/sh
# prometheus_test.sh BIN_DIR CHECK_OUTPUT EXAMPLES_DIR SIMULATED UNPACKED_BIN
#
# prometheus.jq, read back by node_exporter's textfile collector: for the lines
# the built probes print (with SIMULATED=1, on simulated machines that give
# every status token) and for a fixed line of every status token, each number
# in the lines comes back as its metric, a null temperature as no sample, and
# the status as the label of <program>_ok, without a parse error. The metric
# names and help texts are pinned for one pair of lines, and input that is
# not the probes' lines is refused. node_exporter is looked for in
# UNPACKED_BIN (where tools/install-deps unpacks Debian's, which is not
# installed as a package: that would start a service), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
bin=$1 check_output=$2 examples=$3 simulated=$4 unpacked_bin=$5
filter=$examples/prometheus.jq
need jq curl
exporter=$(PATH=$unpacked_bin:$PATH && command -v prometheus-node-exporter || command -v node_exporter) ||
	{ echo "FAIL: node_exporter is not installed (tools/install-deps test provides it)" >&2; exit 1; }
echo "node_exporter: $exporter"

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
	rm -rf "$scratch"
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

# scrape LINES: the filter's text for LINES, as node_exporter serves it, in
# $scratch/metrics; nonzero when the filter refused the lines.
scrape() {
	printf '%s\n' "$1" | jq -rs -f "$filter" > "$textdir/thermal.prom.tmp" 2> "$scratch/jq.err" ||
		return 1
	mv "$textdir/thermal.prom.tmp" "$textdir/thermal.prom"
	curl -fsS "http://127.0.0.1:$port/metrics" > "$scratch/metrics" ||
		fail "node_exporter did not answer"
	grep -qx 'node_textfile_scrape_error 0' "$scratch/metrics" ||
		fail "node_exporter could not parse the filter's text for: $1 $(cat "$scratch/exporter.log")"
}

# roundtrip LINE: LINE's members are in $scratch/metrics as their metrics.
roundtrip() {
	line=$1
	case $line in
	*'"gpu_core_c"'*)
		program=hidthermal
		pairs="gpu_core_c=gpu_core_celsius gpu_hotspot_c=gpu_hotspot_celsius soc_c=soc_celsius"
		pairs="$pairs gpu_sensors=gpu_sensors soc_sensors=soc_sensors" ;;
	*)
		program=keythermal
		pairs="gpu_smc_c=gpu_celsius gpu_sensor_count=gpu_sensors" ;;
	esac
	for pair in $pairs; do
		member=${pair%%=*} metric=${program}_${pair#*=}
		want=$(printf '%s\n' "$line" | jq -r ".$member")
		got=$(awk -v m="$metric" '$1 == m { print $2 }' "$scratch/metrics")
		if [ "$want" = null ]; then
			[ -z "$got" ] || fail "$metric has a sample ($got) for a null $member in $line"
		elif [ -z "$got" ] || ! awk -v a="$want" -v b="$got" 'BEGIN { exit !(a == b) }'; then
			fail "$metric is '$got', not $want, for $line"
		fi
	done
	status=$(printf '%s\n' "$line" | jq -r .status)
	value=0
	[ "$status" != ok ] || value=1
	grep "^${program}_ok" "$scratch/metrics" > "$scratch/ok"
	printf '%s{status="%s"} %s\n' "${program}_ok" "$status" "$value" | cmp -s - "$scratch/ok" ||
		fail "${program}_ok is '$(cat "$scratch/ok")' for $line"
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
	if scrape "$hid
$smc"; then
		roundtrip "$hid"
		roundtrip "$smc"
	else
		fail "the filter refused the probes' lines: $(cat "$scratch/jq.err")"
	fi
}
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
	if scrape "$hid_line
$smc_line"; then
		roundtrip "$hid_line"
		roundtrip "$smc_line"
	else
		fail "the filter refused: $hid_line $smc_line: $(cat "$scratch/jq.err")"
	fi
done < "$scratch/hid_samples"

# The logger's lines, in the other order, with a program's earlier line
# before its last: the last line of each program counts.
old='{"time":"2026-12-15T06:00:00Z","probe":"hidthermal","gpu_core_c":30.00,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":1,"soc_sensors":0,"status":"ok"}'
new='{"time":"2026-12-15T06:00:10Z","probe":"hidthermal","gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"sensors_unavailable"}'
smc_line='{"time":"2026-12-15T06:00:10Z","probe":"keythermal","status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}'
if scrape "$old
$smc_line
$new"; then
	roundtrip "$new"
	roundtrip "$smc_line"
else
	fail "the filter refused the logger's lines: $(cat "$scratch/jq.err")"
fi

# Names, help texts and types, as a collector serves them.
scrape '{"gpu_core_c":52.50,"gpu_hotspot_c":60.00,"soc_c":41.25,"gpu_sensors":3,"soc_sensors":2,"status":"ok"}
{"status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}' || fail "the filter refused two ok lines"
grep -E '^(# (HELP|TYPE) )?(hid|key)thermal_' "$scratch/metrics" > "$scratch/ours"
cat > "$scratch/expected" <<'END'
# HELP hidthermal_gpu_core_celsius Hottest accepted GPU core sensor reading of hidthermal, in degrees Celsius.
# TYPE hidthermal_gpu_core_celsius gauge
hidthermal_gpu_core_celsius 52.5
# HELP hidthermal_gpu_hotspot_celsius Hottest accepted GPU hotspot sensor reading of hidthermal, in degrees Celsius.
# TYPE hidthermal_gpu_hotspot_celsius gauge
hidthermal_gpu_hotspot_celsius 60
# HELP hidthermal_gpu_sensors Number of GPU core and hotspot readings that hidthermal accepted.
# TYPE hidthermal_gpu_sensors gauge
hidthermal_gpu_sensors 3
# HELP hidthermal_ok 1 if hidthermal accepted a reading, else 0; the status label holds its status token.
# TYPE hidthermal_ok gauge
hidthermal_ok{status="ok"} 1
# HELP hidthermal_soc_celsius Hottest accepted SoC sensor reading of hidthermal, in degrees Celsius.
# TYPE hidthermal_soc_celsius gauge
hidthermal_soc_celsius 41.25
# HELP hidthermal_soc_sensors Number of SoC readings that hidthermal accepted.
# TYPE hidthermal_soc_sensors gauge
hidthermal_soc_sensors 2
# HELP keythermal_gpu_celsius Hottest accepted GPU key reading of keythermal, in degrees Celsius.
# TYPE keythermal_gpu_celsius gauge
keythermal_gpu_celsius 55.25
# HELP keythermal_gpu_sensors Number of GPU keys whose reading keythermal accepted.
# TYPE keythermal_gpu_sensors gauge
keythermal_gpu_sensors 3
# HELP keythermal_ok 1 if keythermal accepted a reading, else 0; the status label holds its status token.
# TYPE keythermal_ok gauge
keythermal_ok{status="ok"} 1
END
if ! cmp -s "$scratch/expected" "$scratch/ours"; then
	fail "the metrics of two ok lines differ from the expected text:"
	diff "$scratch/expected" "$scratch/ours" >&2
fi

# Input that is not the probes' lines stops the filter with an error.
while IFS='|' read -r what input; do
	if printf '%s' "$input" | jq -rs -f "$filter" > /dev/null 2>&1; then
		fail "the filter accepted $what"
	fi
done <<'END'
no line at all|
a line of neither program|{"temperature":50}
a line that is not JSON|gpu 50 C
a temperature given as a string|{"status":"ok","gpu_smc_c":"55.25","gpu_sensor_count":3}
a line without its counts|{"gpu_core_c":52.50,"gpu_hotspot_c":null,"soc_c":null,"status":"ok"}
a status that is no token|{"status":"ok\"} 1\nx{a=\"","gpu_smc_c":null,"gpu_sensor_count":0}
END
printf '%s\n' "$smc" | jq -r -f "$filter" > /dev/null 2>&1 &&
	fail "the filter accepted input read without -s"
finish
