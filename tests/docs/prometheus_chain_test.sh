#!/bin/sh
# prometheus_chain_test.sh BIN_DIR EXAMPLES_DIR SIMULATED UNPACKED_BIN MACHINES_DIR
#
# The whole chain for several Macs, each a textfile directory and a
# node_exporter of its own: thermal-textfile.sh runs the built probes (with
# SIMULATED=1 on simulated machines, one of them failing, one only read by
# keythermal from MACHINES_DIR; else on this machine) and writes thermal.prom,
# node_exporter serves it, and Prometheus scrapes them all with the shipped
# prometheus.yml and thermal-rules.yml. From Prometheus's HTTP API the test
# reads back exactly the temperatures, counts and statuses the probes printed,
# the hottest GPU reading each machine's lines give, and the alerts those
# lines start (pending: each needs minutes to fire). Everything listens on
# 127.0.0.1 at ports free at the time, lives in the scratch directory, and is
# stopped on every way out. The programs are looked for in UNPACKED_BIN
# (where tools/install-deps unpacks Debian's packages), then on the PATH.
# shellcheck disable=SC2030,SC2031 # PATH is changed for one command or subshell at a time
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) examples=$(cd "$2" && pwd) simulated=$3 unpacked_bin=$4 machines=$5
need jq curl
exporter=$(PATH=$unpacked_bin:$PATH && command -v prometheus-node-exporter || command -v node_exporter) ||
	{ echo "FAIL: node_exporter is not installed (tools/install-deps test provides it)" >&2; exit 1; }
prometheus=$(PATH=$unpacked_bin:$PATH && command -v prometheus) || {
	echo "FAIL: prometheus is not installed (tools/install-deps test provides it: Debian's prometheus package, or brew install prometheus)" >&2
	exit 1
}
echo "node_exporter: $exporter"
echo "prometheus: $prometheus"
# Every request is bounded too (--max-time): a server that takes the
# connection and never answers must not hold the test past its deadline,
# to be ended by ctest's timeout without saying what it found.
deadline=$(($(date +%s) + 60))

pids=
cleanup() {
	for pid in $pids; do kill "$pid" 2>/dev/null; done
	for pid in $pids; do wait "$pid" 2>/dev/null; done
	rm -rf "$scratch"
}

# serve NAME LOG READY FUNCTION ARG...: FUNCTION ARG..., which starts a
# server on 127.0.0.1:$port, with $port a random port, until the server's
# page READY answers and the server still runs; a few ports are tried, as one
# may be taken.
serve() {
	name=$1 log=$2 ready=$3
	shift 3
	for attempt in 1 2 3 4 5; do
		port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
		"$@" > "$log" 2>&1 &
		pid=$!
		pids="$pids $pid"
		for i in $(seq 100); do
			if curl -fsS --max-time 2 "http://127.0.0.1:$port/$ready" > /dev/null 2>&1; then
				# Not another server that holds the port while ours fails.
				sleep 0.2
				kill -0 "$pid" 2>/dev/null && return 0
			fi
			kill -0 "$pid" 2>/dev/null || break
			sleep 0.1
		done
		kill "$pid" 2>/dev/null
		wait "$pid" 2>/dev/null
		: "$attempt" "$i"
	done
	echo "FAIL: $name did not start:" >&2
	cat "$log" >&2
	exit 1
}
exporter_of() { # DIR
	exec "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
		--collector.textfile --collector.textfile.directory="$1/textfile" --web.disable-exporter-metrics
}
prometheus_of() { # DIR
	exec "$prometheus" --config.file="$1/prometheus.yml" --storage.tsdb.path="$1/data" \
		--web.listen-address="127.0.0.1:$port"
}

# Stand-ins on the PATH of the writer that run the built probes and keep each
# line printed in $PRINTED.
mkdir "$scratch/probes"
for probe in hidthermal keythermal; do
	# shellcheck disable=SC2016 # $PRINTED is the stand-in's
	printf '#!/bin/sh\n"%s/%s" | tee -a "$PRINTED"\n' "$bin" "$probe" > "$scratch/probes/$probe"
	chmod +x "$scratch/probes/$probe"
done

# The machines: a name, a profile (empty: the built-in machine, or this one;
# @FILE: FILE in MACHINES_DIR; else the lines of a profile joined by ';'),
# and whether its readings stopped: its file dated long ago, and a file in
# its directory that the collector cannot read.
if [ "$simulated" = 1 ]; then
	cat > "$scratch/machines.list" <<'END'
ok||
hot|hid product="GPU Junction" temp=96.5;hid product="PMU tdie1" temp=70|
smc-only|@m2.profile|
failing|fault client;smc service=refused|
stopped||yes
END
else
	printf '%s\n' 'this||' 'stopped||yes' > "$scratch/machines.list"
fi

: > "$scratch/targets"
: > "$scratch/stopped.list"
while IFS='|' read -r machine profile stopped; do
	dir=$scratch/mac/$machine
	mkdir -p "$dir/textfile"
	case $profile in
	'') unset THERMAL_SIM_PROFILE ;;
	@*) export THERMAL_SIM_PROFILE="$machines/${profile#@}" ;;
	*)
		printf '%s\n' "$profile" | tr ';' '\n' > "$dir/machine.profile"
		export THERMAL_SIM_PROFILE="$dir/machine.profile" ;;
	esac
	PRINTED=$dir/printed PATH=$scratch/probes:$PATH sh "$examples/thermal-textfile.sh" \
		"$dir/textfile/thermal.prom" > /dev/null 2> "$dir/err" ||
		fail "thermal-textfile.sh failed for the machine $machine: $(cat "$dir/err")"
	unset THERMAL_SIM_PROFILE
	[ "$(wc -l < "$dir/printed")" -eq 2 ] || fail "the probes did not print one line each on $machine"
	if [ -n "$stopped" ]; then
		echo "$machine" >> "$scratch/stopped.list"
		touch -t 202001010000 "$dir/textfile/thermal.prom"
		echo 'left{ 1' > "$dir/textfile/broken.prom"
	fi
	serve "node_exporter of $machine" "$dir/exporter.log" metrics exporter_of "$dir"
	echo "127.0.0.1:$port $machine" >> "$scratch/targets"
done < "$scratch/machines.list"
[ "$failures" -eq 0 ] || finish

# The shipped prometheus.yml with two changes: both intervals 1s instead of
# 15s, and the example targets replaced by the node_exporters above. Beside
# it, thermal-rules.yml is a link to the shipped file, which it loads as is.
mkdir "$scratch/prometheus"
ln -s "$examples/thermal-rules.yml" "$scratch/prometheus/thermal-rules.yml"
config=$scratch/prometheus/prometheus.yml
awk -v targets="$scratch/targets" '
	/^  (scrape|evaluation)_interval: 15s$/ { sub(/15s/, "1s"); intervals++ }
	/^          - [^ ]+:9100$/ {
		while (!listed && (getline line < targets) > 0) { split(line, t, " "); print "          - " t[1] }
		listed = 1
		next
	}
	{ print }
	END { if (intervals != 2 || !listed) exit 1 }' "$examples/prometheus.yml" > "$config" ||
	{ echo "FAIL: prometheus.yml has no longer two intervals of 15s and targets on port 9100 to replace" >&2; exit 1; }
serve Prometheus "$scratch/prometheus.log" -/ready prometheus_of "$scratch/prometheus"
api=http://127.0.0.1:$port/api/v1
# Ours, not a server of another test that took the port first.
curl -fsS --max-time 5 "$api/status/flags" | jq -e --arg d "$scratch/prometheus/data" '.data["storage.tsdb.path"] == $d' > /dev/null ||
	{ echo "FAIL: the Prometheus on port $port is not the one this test started" >&2; exit 1; }

# What the probes printed, as Prometheus should give it back, one line per
# sample: metric, machine, status label ("-": none), value. The metric of
# each member is named here, not taken from the filter.
threshold=$(sed -n 's/^ *expr: instance:thermal_gpu_celsius:max > \([0-9.]*\)$/\1/p' "$examples/thermal-rules.yml")
[ -n "$threshold" ] || fail "thermal-rules.yml has no ThermalGpuHot threshold to read"
: > "$scratch/want.readings"
: > "$scratch/want.hottest"
: > "$scratch/want.alerts"
while read -r _ machine; do
	jq -r --arg m "$machine" '
		def rows($probe; $pairs): . as $line
			| ($pairs[] | select($line[.[0]] != null) | "\($probe)_\(.[1]) \($m) - \($line[.[0]])"),
			  "\($probe)_ok \($m) \(.status) \(if .status == "ok" then 1 else 0 end)";
		if has("gpu_core_c") then
			rows("hidthermal"; [["gpu_core_c", "gpu_core_celsius"], ["gpu_hotspot_c", "gpu_hotspot_celsius"],
				["soc_c", "soc_celsius"], ["gpu_sensors", "gpu_sensors"], ["soc_sensors", "soc_sensors"]])
		else
			rows("keythermal"; [["gpu_smc_c", "gpu_celsius"], ["gpu_sensor_count", "gpu_sensors"]])
		end' "$scratch/mac/$machine/printed" >> "$scratch/want.readings"
	jq -rs --arg m "$machine" '[.[] | .gpu_core_c, .gpu_hotspot_c, .gpu_smc_c | numbers] | max | values
		| "\($m) \(.)"' "$scratch/mac/$machine/printed" >> "$scratch/want.hottest"
	jq -rs --arg m "$machine" --argjson t "${threshold:-0}" '
		([.[] | .gpu_core_c, .gpu_hotspot_c, .gpu_smc_c | numbers] | max | values | select(. > $t)
			| "ThermalGpuHot \($m) - - -"),
		(.[] | select(.status != "ok")
			| "ThermalProbeNotOk \($m) \(if has("gpu_core_c") then "hidthermal" else "keythermal" end) \(.status) -")
		' "$scratch/mac/$machine/printed" >> "$scratch/want.alerts"
	grep -qx "$machine" "$scratch/stopped.list" &&
		printf '%s\n' "ThermalReadingsStopped $machine - - thermal.prom" \
			"ThermalReadingsStopped $machine - - -" >> "$scratch/want.alerts"
done < "$scratch/targets"
for what in readings hottest alerts; do
	sort "$scratch/want.$what" -o "$scratch/want.$what"
done

# query WHAT PROMQL JQ: the result of PROMQL, each sample through JQ (with
# $m the machine of its instance), sorted, in $scratch/got.WHAT.
query() {
	curl -fsS --max-time 5 --get --data-urlencode "query=$2" "$api/query" > "$scratch/answer" 2>&1 || return 1
	jq -r --slurpfile t "$scratch/targets.json" "
		.data.result[] | .metric as \$l | .value[1] as \$v
		| (\$t[0][\$l.instance] // \"unknown:\" + \$l.instance) as \$m | $3" "$scratch/answer" |
		sort > "$scratch/got.$1"
}
jq -Rn '[inputs | split(" ") | {key: .[0], value: .[1]}] | from_entries' "$scratch/targets" > "$scratch/targets.json"

# Until everything has been scraped and evaluated, or the deadline.
# shellcheck disable=SC2016 # jq's variables
while :; do
	query readings '{__name__=~"hidthermal_.+|keythermal_.+"}' \
		'"\($l.__name__) \($m) \($l.status // "-") \($v | tonumber)"'
	query hottest 'instance:thermal_gpu_celsius:max' '"\($m) \($v | tonumber)"'
	query alerts 'ALERTS{alertstate="pending"}' \
		'"\($l.alertname) \($m) \($l.probe // "-") \($l.status // "-") \($l.file // "-" | sub(".*/"; ""))"'
	settled=yes
	for what in readings hottest alerts; do
		cmp -s "$scratch/want.$what" "$scratch/got.$what" || settled=
	done
	if [ -n "$settled" ]; then
		echo "$(wc -l < "$scratch/want.readings") samples, $(wc -l < "$scratch/want.hottest") hottest" \
			"readings and $(wc -l < "$scratch/want.alerts") pending alerts, as the probes' lines give them"
		break
	fi
	if [ "$(date +%s)" -ge "$deadline" ]; then
		for what in readings hottest alerts; do
			cmp -s "$scratch/want.$what" "$scratch/got.$what" && continue
			case $what in
			readings) said="the samples" ;;
			hottest) said="the hottest GPU reading of each machine" ;;
			*) said="the pending alerts" ;;
			esac
			fail "Prometheus does not give $said that the probes' lines give (- wanted, + got):"
			diff -u "$scratch/want.$what" "$scratch/got.$what" | sed '1,2d' >&2
		done
		break
	fi
	sleep 0.5
done
finish
