#!/bin/sh
# prometheus_chain_test.sh BIN_DIR FLEET_DIR SIMULATED UNPACKED_BIN MACHINES_DIR
#
# The whole chain for several Macs, each a textfile directory and a
# node_exporter of its own: thermal-textfile.sh runs the built probes and
# rewrites thermal.prom again and again, as the launchd job does; node_exporter
# serves it; Prometheus scrapes them all with the shipped prometheus.yml and
# thermal-rules.yml and sends its alerts to a real Alertmanager with the
# shipped alertmanager.yml. With SIMULATED=1 the Macs are simulated: every
# shipped real-machine profile in MACHINES_DIR, and the built-in machine, as
# healthy Macs, on which no alert may be pending or firing (though on several
# of them one probe never reads); and broken ones that must start exactly
# their alerts: a hot GPU, a critical one, both probes failing, a writer that
# stopped, a file that is missing, and one whose keythermal crashes on every
# run, which starts ThermalProbeFailing alone: its hidthermal's readings
# arrive, beside the failure of keythermal. Else this machine, healthy, and
# the stopped and missing ones. The first healthy Mac's textfile directory
# also holds another team's file, which defines a family of its own with
# its own help text; and a Linux server's node_exporter, with a textfile
# directory and no thermal.prom, is scraped by a job of its own ("node"): neither may
# change a reading or start an alert. From Prometheus's HTTP API the test reads back the
# samples the probes' lines give (as numbers, whichever jq wrote the expected
# side), the hottest GPU reading of each Mac, the probes' failures, and the
# alerts pending (each needs minutes to fire); then the queries of the
# shipped dashboard, each panel's for a healthy, a hot and a blind Mac. Everything listens on 127.0.0.1 at ports free at
# the time, lives in the scratch directory, and is stopped on every way out.
# The programs are looked for in UNPACKED_BIN (where tools/install-deps
# unpacks Debian's packages), then on the PATH.
# shellcheck disable=SC2030,SC2031 # PATH is changed for one command or subshell at a time
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) fleet=$(cd "$2" && pwd) simulated=$3 unpacked_bin=$4 machines=$5
need jq curl awk
stack_program exporter "$unpacked_bin" prometheus-node-exporter node_exporter
stack_program prometheus "$unpacked_bin" prometheus
find_alertmanager "$unpacked_bin"
# Every request is bounded too (--max-time): a server that takes the
# connection and never answers must not hold the test past its deadline,
# to be ended by ctest's timeout without saying what it found.
# The deadline is a bound against a hang, not a measure: a slow, loaded
# machine may take its time.
deadline=$(($(date +%s) + 240))
# Every write time of the writers falls after this one.
began=$(date +%s)

exporter_of() { # DIR
	exec "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
		--collector.textfile --collector.textfile.directory="$1/textfile" --web.disable-exporter-metrics
}
prometheus_of() { # DIR
	exec "$prometheus" --config.file="$1/prometheus.yml" --storage.tsdb.path="$1/data" \
		--web.listen-address="127.0.0.1:$port"
}

# Stand-ins on the PATH of the writer that run the built probes and keep
# each machine's last line of each probe in $PRINTED; a probe that has a
# file $PRINTED.crashes.PROBE ends itself with SIGSEGV instead.
mkdir "$scratch/probes"
# A probe ended by SIGSEGV leaves no core file in the test's directory.
# shellcheck disable=SC3045 # dash, bash and the BSD sh have it
ulimit -c 0
for probe in hidthermal keythermal; do
	# shellcheck disable=SC2016 # $PRINTED is the stand-in's
	printf '#!/bin/sh\n[ ! -e "$PRINTED.crashes.%s" ] || kill -SEGV $$\n"%s/%s" > "$PRINTED.%s.new" && mv "$PRINTED.%s.new" "$PRINTED.%s" && cat "$PRINTED.%s"\n' \
		"$probe" "$bin" "$probe" "$probe" "$probe" "$probe" "$probe" > "$scratch/probes/$probe"
	chmod +x "$scratch/probes/$probe"
done

# The machines: a name, a profile (empty: the built-in machine, or this one;
# @FILE: FILE in MACHINES_DIR; else the lines of a profile joined by ';'), how
# its writer runs (again: every half second; crashing: the same, with a
# keythermal that crashes; once: a single write, its file then dated long
# ago; none: never), and the alerts it must start, each "ALERTNAME/SEVERITY",
# joined by ','.
if [ "$simulated" = 1 ]; then
	{
		echo "built-in||again|"
		for profile in "$machines"/*.profile; do
			name=${profile##*/}
			echo "${name%.profile}|@$name|again|"
		done
		cat <<'END'
hot|hid product="GPU Junction" temp=96.5;hid product="PMU tdie1" temp=70|again|ThermalGpuHot/warning
burning|smc key=Tg0U type="flt " bytes=0000d242|again|ThermalGpuHot/warning,ThermalGpuCritical/critical
both-failing|fault client;smc service=refused|again|ThermalNoGpuReading/warning
keythermal-crashes||crashing|ThermalProbeFailing/warning
stopped||once|ThermalReadingsStale/warning
missing||none|ThermalReadingsAbsent/warning
END
	} > "$scratch/machines.list"
else
	printf '%s\n' 'this||again|' 'stopped||once|ThermalReadingsStale/warning' \
		'missing||none|ThermalReadingsAbsent/warning' > "$scratch/machines.list"
fi
[ "$(grep -c '|again|$' "$scratch/machines.list")" -ge 2 ] || fail "no healthy machine to run"
# The failures of the probes, as Prometheus should give them back.
grep '|crashing|' "$scratch/machines.list" | cut -d'|' -f1 | sed 's/$/ keythermal signal SIGSEGV/' | sort > "$scratch/want.failures"

# write MACHINE: one run of the writer for MACHINE, as its launchd job runs
# it; its status 0, or 3 (a probe left out) on the Mac whose keythermal
# crashes.
write() {
	dir=$scratch/mac/$1
	PRINTED=$dir/printed THERMAL_SIM_PROFILE=$(cat "$dir/profile.path") PATH=$scratch/probes:$PATH \
		sh "$fleet/thermal-textfile.sh" "$dir/textfile/thermal.prom" > /dev/null 2>> "$dir/err"
	status=$?
	[ "$status" -eq 0 ] || { [ "$status" -eq 3 ] && [ -e "$dir/printed.crashes.keythermal" ]; }
}
# A writer that rewrites the file every half second, until the test ends.
write_again() {
	while :; do
		write "$1" || exit 1
		sleep 0.5
	done
}

: > "$scratch/targets"
while IFS='|' read -r machine profile writes _; do
	dir=$scratch/mac/$machine
	mkdir -p "$dir/textfile"
	case $profile in
	'') : > "$dir/profile.path" ;;
	@*) echo "$machines/${profile#@}" > "$dir/profile.path" ;;
	*)
		printf '%s\n' "$profile" | tr ';' '\n' > "$dir/machine.profile"
		echo "$dir/machine.profile" > "$dir/profile.path" ;;
	esac
	[ "$writes" != crashing ] || : > "$dir/printed.crashes.keythermal"
	if [ "$writes" != none ]; then
		write "$machine" || fail "thermal-textfile.sh failed for the machine $machine: $(cat "$dir/err")"
	fi
	case $writes in
	again | crashing)
		write_again "$machine" &
		pids="$pids $!" ;;
	once)
		touch -t 202001010000 "$dir/textfile/thermal.prom"
		# Another team's file that the collector cannot read: no alert of ours.
		echo 'left{ 1' > "$dir/textfile/broken.prom" ;;
	esac
	serve "node_exporter of $machine" "$dir/exporter.log" metrics exporter_of "$dir"
	echo "127.0.0.1:$port $machine" >> "$scratch/targets"
done < "$scratch/machines.list"
[ "$failures" -eq 0 ] || finish

# Another team's file beside ours, in the first healthy Mac's directory: a
# family named as ours once was, with another help text.
neighbour=$(grep -m 1 '|again|' "$scratch/machines.list" | cut -d'|' -f1)
printf '%s\n' '# HELP thermal_temperature_celsius Rack inlet temperature, from another team.' \
	'# TYPE thermal_temperature_celsius gauge' 'thermal_temperature_celsius{zone="inlet"} 24' \
	> "$scratch/mac/$neighbour/textfile/inlet.prom"
# A Linux server's node_exporter, of the job "node".
mkdir -p "$scratch/linux/textfile"
serve "node_exporter of a Linux server" "$scratch/linux/exporter.log" metrics exporter_of "$scratch/linux"
linux_target=127.0.0.1:$port

serve Alertmanager "$scratch/alertmanager.log" -/ready alertmanager_of "$fleet/alertmanager.yml" \
	"$scratch/alertmanager"
alertmanager_port=$port

# The shipped prometheus.yml with four changes: both intervals 1s instead of
# 15s, the example targets replaced by the node_exporters above, the
# Alertmanager by the one above, and a job "node" for the Linux server.
# Beside it, thermal-rules.yml is a link to the shipped file, which it loads
# as is.
mkdir "$scratch/prometheus"
ln -s "$fleet/thermal-rules.yml" "$scratch/prometheus/thermal-rules.yml"
config=$scratch/prometheus/prometheus.yml
awk -v targets="$scratch/targets" -v alertmanager="127.0.0.1:$alertmanager_port" -v linux="$linux_target" '
	/^  (scrape|evaluation)_interval: 15s$/ { sub(/15s/, "1s"); intervals++ }
	/^            - [^ ]+:9093$/ { print "            - " alertmanager; managers++; next }
	/^          - [^ ]+:9100$/ {
		while (!listed && (getline line < targets) > 0) { split(line, t, " "); print "          - " t[1] }
		listed = 1
		next
	}
	{ print }
	END {
		if (intervals != 2 || !listed || managers != 1) exit 1
		printf "  - job_name: node\n    static_configs:\n      - targets:\n          - %s\n", linux
	}' "$fleet/prometheus.yml" > "$config" ||
	{ echo "FAIL: prometheus.yml has no longer two intervals of 15s, targets on port 9100 and an Alertmanager on 9093 to replace" >&2; exit 1; }
serve Prometheus "$scratch/prometheus.log" -/ready prometheus_of "$scratch/prometheus"
started=$(date +%s)
api=http://127.0.0.1:$port/api/v1
# Ours, not a server of another test that took the port first.
curl -fsS --max-time 5 "$api/status/flags" | jq -e --arg d "$scratch/prometheus/data" '.data["storage.tsdb.path"] == $d' > /dev/null ||
	{ echo "FAIL: the Prometheus on port $port is not the one this test started" >&2; exit 1; }

# What the probes printed, as Prometheus should give it back, one line per
# sample: series (family and labels, without the scrape's), machine, value.
# The writers run again and again, each time the same lines on a simulated
# machine; on this one, temperatures move, and only the series are compared.
: > "$scratch/want.readings"
: > "$scratch/want.hottest"
: > "$scratch/want.alerts"
while read -r _ machine; do
	dir=$scratch/mac/$machine
	expected=$(grep "^$machine|" "$scratch/machines.list" | cut -d'|' -f4)
	for alert in $(echo "$expected" | tr ',' ' '); do
		echo "${alert%/*} $machine ${alert#*/}" >> "$scratch/want.alerts"
	done
	[ -f "$dir/printed.hidthermal" ] || continue
	cat "$dir/printed.hidthermal" > "$dir/printed"
	[ -e "$dir/printed.crashes.keythermal" ] || cat "$dir/printed.keythermal" >> "$dir/printed"
	jq -r --arg m "$machine" '
		def rows($probe; $pairs): . as $line
			| ($pairs[] | select($line[.[0]] != null) | "\(.[1])\($probe)\(.[2])} \($m) \($line[.[0]])"),
			  "thermal_probes_status_info{probe=\"\($probe)\",status=\"\(.status)\"} \($m) 1";
		if has("gpu_core_c") then
			rows("hidthermal"; [["gpu_core_c", "thermal_probes_temperature_celsius{probe=\"", "\",sensor=\"gpu\",part=\"core\""],
				["gpu_hotspot_c", "thermal_probes_temperature_celsius{probe=\"", "\",sensor=\"gpu\",part=\"hotspot\""],
				["soc_c", "thermal_probes_temperature_celsius{probe=\"", "\",sensor=\"soc\""],
				["gpu_sensors", "thermal_probes_readings{probe=\"", "\",sensor=\"gpu\""],
				["soc_sensors", "thermal_probes_readings{probe=\"", "\",sensor=\"soc\""]])
		else
			rows("keythermal"; [["gpu_smc_c", "thermal_probes_temperature_celsius{probe=\"", "\",sensor=\"gpu\""],
				["gpu_sensor_count", "thermal_probes_readings{probe=\"", "\",sensor=\"gpu\""]])
		end' "$dir/printed" >> "$scratch/want.readings"
	jq -rs --arg m "$machine" '[.[] | .gpu_core_c, .gpu_hotspot_c, .gpu_smc_c | numbers] | max | values
		| "hottest \($m) \(.)"' "$dir/printed" >> "$scratch/want.hottest"
done < "$scratch/targets"
sort "$scratch/want.alerts" -o "$scratch/want.alerts"

# same WANT GOT: the same keys (all but the last field) with values equal as
# numbers; with APPROXIMATE=1 (this machine's moving temperatures), only the
# same keys.
same() {
	awk -v approximate="${APPROXIMATE:-0}" '
		{ key = $0; sub(/ [^ ]*$/, "", key); value = $NF }
		FNR == NR { want[key] = value; next }
		{ got[key] = value }
		END {
			for (k in want) if (!(k in got) || (!approximate && want[k] + 0 != got[k] + 0)) exit 1
			for (k in got) if (!(k in want)) exit 1
		}' "$1" "$2"
}

# The comparison holds for an expected side written as jq 1.7 writes the
# probes' numbers (as they were printed, "51.50", "70.00"), and still tells
# a wrong value.
awk '{ $NF = sprintf("%.2f", $NF); print }' "$scratch/want.readings" > "$scratch/as-jq17"
same "$scratch/want.readings" "$scratch/as-jq17" ||
	fail "the samples, written as jq 1.7 writes them, do not compare equal as numbers"
awk 'NR == 1 { $NF = $NF + 0.01 } { print }' "$scratch/want.readings" > "$scratch/off"
same "$scratch/want.readings" "$scratch/off" && fail "the comparison of the samples does not tell a wrong value"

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
[ "$simulated" = 1 ] || approximate=1

# Until everything has been scraped and evaluated, at least 10 s after
# Prometheus started (twice the 5 samples after which a file that does not
# change is stale), or the deadline.
# matches WHAT: what Prometheus gives of WHAT is what is wanted: the alerts
# and the failures exactly, the readings as numbers.
matches() {
	case $1 in
	alerts | failures) cmp -s "$scratch/want.$1" "$scratch/got.$1" ;;
	*) APPROXIMATE=${approximate:-0} same "$scratch/want.$1" "$scratch/got.$1" ;;
	esac
}
# shellcheck disable=SC2016 # jq's variables
while :; do
	query readings '{__name__=~"thermal_probes_temperature_celsius|thermal_probes_readings|thermal_probes_status_info"}' \
		'"\($l.__name__){probe=\"\($l.probe)\",\(if $l.sensor then "sensor=\"\($l.sensor)\"\(if $l.part then ",part=\"\($l.part)\"" else "" end)" else "status=\"\($l.status)\"" end)} \($m) \($v)"'
	query hottest 'instance:thermal_gpu_celsius:max' '"hottest \($m) \($v)"'
	query alerts 'ALERTS' '"\($l.alertname) \($m) \($l.severity)"'
	query failures 'thermal_probes_run_failure_info' '"\($m) \($l.probe) \($l.reason) \($l.detail)"'
	settled=yes
	for what in readings hottest alerts failures; do
		matches "$what" || settled=
	done
	[ $(($(date +%s) - started)) -ge 10 ] || settled=
	if [ -n "$settled" ]; then
		healthy=$(grep -c '|again|$' "$scratch/machines.list")
		echo "$(wc -l < "$scratch/want.readings") samples, $(wc -l < "$scratch/want.hottest") hottest" \
			"readings, no alert on $healthy healthy Macs, and the $(wc -l < "$scratch/want.alerts") alerts" \
			"of the broken ones, pending"
		break
	fi
	if [ "$(date +%s)" -ge "$deadline" ]; then
		for what in readings hottest alerts failures; do
			matches "$what" && continue
			case $what in
			readings) said="the samples" ;;
			hottest) said="the hottest GPU reading of each machine" ;;
			failures) said="the failure of each probe that failed" ;;
			*) said="exactly the expected alerts (no alert at all on a healthy Mac)" ;;
			esac
			fail "Prometheus does not give $said that the probes' lines give (- wanted, + got):"
			diff -u "$scratch/want.$what" "$scratch/got.$what" | sed '1,2d' >&2
		done
		break
	fi
	sleep 0.5
done

# The dashboard (dashboards/thermal-probes.json), its queries run as
# Grafana runs them, on the Prometheus above: its Mac variable lists every
# Mac and no other node_exporter, and every panel's targets (a range query
# over the last seconds, or an instant one), with $mac set to a healthy, a
# hot and a blind Mac in turn (on this machine, this one), return the series
# the panel promises, as its legend shows them, with the probes' values.
dashboard=$fleet/dashboards/thermal-probes.json
if [ "$simulated" = 1 ]; then dashboard_macs="built-in hot both-failing"; else dashboard_macs=this; fi
tab=$(printf '\t')
jq -R 'capture("^(?<family>[a-z_]+)[{](?<labels>[^}]*)[}] (?<machine>[^ ]+) (?<value>[^ ]+)$")
	| .labels |= (split(",") | map(capture("^(?<k>[a-z_]+)=\"(?<v>[^\"]*)\"$") | {(.k): .v}) | add)' \
	"$scratch/want.readings" > "$scratch/readings.json"
# The Macs whose writers run, the one whose keythermal crashes among them.
grep -E '[|](again|crashing)[|]' "$scratch/machines.list" | cut -d'|' -f1 > "$scratch/fresh.list"
# The fresh Macs' hottest GPU readings, "MACHINE<tab>VALUE", hottest first.
awk 'NR == FNR { fresh[$1] = 1; next } ($2 in fresh) { print $2 "\t" $3 }' \
	"$scratch/fresh.list" "$scratch/want.hottest" | sort -t "$tab" -k2,2gr > "$scratch/fresh.hottest"

# promised TITLE MACHINE: the series the panel TITLE promises for MACHINE,
# "LEGEND<tab>VALUE" (VALUE + for any count above 0, LOW..HIGH for any
# value from LOW to HIGH), sorted; fails for a panel of no promise.
promised() {
	case $1 in
	"Macs reporting" | "Macs without a GPU reading" | "Macs by probe status" | "Hottest fresh Macs" | \
		"The fleet's GPU: 95th percentile and hottest" | "Probes failing" | "GPU readings by probe" | \
		"SoC temperature" | "Readings counted" | "Probe status" | "Freshness: rewrites of thermal.prom" | \
		"Last write, by the Mac's clock") ;;
	*) return 1 ;;
	esac
	case $1 in
	"Macs reporting") printf 'Macs\t%s\n' "$(wc -l < "$scratch/fresh.list")" ;;
	"Macs without a GPU reading")
		printf 'Macs\t%s\n' "$(($(wc -l < "$scratch/fresh.list") - $(wc -l < "$scratch/fresh.hottest")))" ;;
	"Macs by probe status")
		jq -r --rawfile fresh "$scratch/fresh.list" 'select(.family == "thermal_probes_status_info"
			and (.machine as $m | $fresh | split("\n") | index([$m]))) | "\(.labels.probe) \(.labels.status)"' \
			"$scratch/readings.json" | sort | uniq -c | awk '{ print $2 " " $3 "\t" $1 }' ;;
	"Hottest fresh Macs") head -n 10 "$scratch/fresh.hottest" ;;
	"The fleet's GPU: 95th percentile and hottest")
		cut -f2 "$scratch/fresh.hottest" | sort -g | awk '{ v[n++] = $1 }
			END {
				rank = 0.95 * (n - 1); lo = int(rank); hi = (lo + 1 < n) ? lo + 1 : lo
				printf "95th percentile\t%.10g\nhottest\t%.10g\n", v[lo] + (v[hi] - v[lo]) * (rank - lo), v[n - 1]
			}' ;;
	# "MACHINE PROBE REASON DETAIL", of the fresh Macs.
	"Probes failing")
		awk 'NR == FNR { fresh[$1] = 1; next } ($1 in fresh) { print $0 "\t1" }' \
			"$scratch/fresh.list" "$scratch/want.failures" ;;
	"GPU readings by probe" | "SoC temperature" | "Readings counted" | "Probe status")
		jq -r --arg title "$1" --arg m "$2" 'select(.machine == $m) | .labels as $l | .value as $v
			| if $title == "GPU readings by probe" then
				select(.family == "thermal_probes_temperature_celsius" and $l.sensor == "gpu") | "\($l.probe) \($l.part // "")"
			  elif $title == "SoC temperature" then
				select(.family == "thermal_probes_temperature_celsius" and $l.sensor == "soc") | $l.probe
			  elif $title == "Readings counted" then
				select(.family == "thermal_probes_readings") | "\($l.probe) \($l.sensor)"
			  else select(.family == "thermal_probes_status_info") | "\($l.probe) \($l.status)" end
			| "\(.)\t\($v)"' "$scratch/readings.json" ;;
	"Freshness: rewrites of thermal.prom") printf 'thermal.prom\t+\n' ;;
	# In milliseconds, as Grafana's date units read it: a write since the
	# test began, by this machine's clock.
	"Last write, by the Mac's clock") printf 'last write\t%s000..%s000\n' "$began" "$(date +%s)" ;;
	esac | sort
}

# shown EXPR INSTANT LEGEND: the series of EXPR as the panel shows them,
# "LEGEND<tab>VALUE" (the last value of a range), sorted, with an instance
# in the legend named by its machine and a file by its name alone.
shown() {
	now=$(date +%s)
	if [ "$2" = true ]; then
		set -- "$1" "$3" --data-urlencode "query=$1" "$api/query"
	else
		set -- "$1" "$3" --data-urlencode "query=$1" --data-urlencode "start=$((now - 5))" \
			--data-urlencode "end=$now" --data-urlencode step=1 "$api/query_range"
	fi
	legend=$2
	shift 2
	curl -fsS --max-time 5 --get "$@" > "$scratch/panel.answer" 2>&1 || return 1
	jq -r --arg legend "$legend" --slurpfile t "$scratch/targets.json" '.data.result[]
		| (.metric | (if .instance then .instance = ($t[0][.instance] // .instance) else . end)
			| .file = ((.file // "") | sub(".*/"; ""))) as $l
		| ($legend | gsub("[{][{] *(?<k>[a-zA-Z_]+) *[}][}]"; $l[.k] // "")) as $shown
		| "\($shown)\t\(if .value then .value[1] else .values[-1][1] end)"' "$scratch/panel.answer" | sort
}
# agree WANT GOT: the same legends, with values equal as numbers (+: above
# 0; LOW..HIGH: from LOW to HIGH), or with APPROXIMATE=1 (this machine's
# moving temperatures) any.
agree() {
	awk -F '\t' -v approximate="${APPROXIMATE:-0}" '
		FNR == NR { want[$1] = $2; next }
		{ got[$1] = $2 }
		END {
			for (k in want) {
				if (!(k in got)) exit 1
				if (want[k] == "+") { if (got[k] + 0 <= 0) exit 1 }
				else if (want[k] ~ /[.][.]/) {
					split(want[k], range, /[.][.]/)
					if (got[k] + 0 < range[1] + 0 || got[k] + 0 > range[2] + 0) exit 1
				}
				else if (!approximate && (want[k] - got[k] > 1e-9 || got[k] - want[k] > 1e-9)) exit 1
			}
			for (k in got) if (!(k in want)) exit 1
		}' "$1" "$2"
}

# The Mac variable: label_values(SELECTOR, LABEL), as Grafana asks it.
variable=$(jq -r '.templating.list[] | select(.name == "mac") | .query' "$dashboard")
selector=$(printf '%s\n' "$variable" | sed -n 's/^label_values(\(.*\), *\([a-z_]*\))$/\1/p')
label=$(printf '%s\n' "$variable" | sed -n 's/^label_values(\(.*\), *\([a-z_]*\))$/\2/p')
if [ -z "$selector" ] || [ -z "$label" ]; then
	fail "the dashboard's Mac variable is no label_values(SELECTOR, LABEL): $variable"
else
	curl -fsS --max-time 5 --get --data-urlencode "match[]=$selector" "$api/label/$label/values" |
		jq -r --slurpfile t "$scratch/targets.json" '.data[] | $t[0][.] // "unknown:" + .' | sort > "$scratch/got.macs"
	cut -d' ' -f2 "$scratch/targets" | sort > "$scratch/want.macs"
	cmp -s "$scratch/want.macs" "$scratch/got.macs" ||
		fail "the dashboard's Mac variable ($variable) does not list exactly the Macs (- wanted, + got): $(diff "$scratch/want.macs" "$scratch/got.macs" | grep '^[<>]')"
fi

# Each panel's targets, TITLE, INSTANT, LEGEND and EXPR separated by the
# unit separator (any may be empty), in order.
us=$(printf '\037')
jq -r '.panels[] | select(.type != "row") | .title as $t | .targets[]
	| "\($t)\u001f\(.instant)\u001f\(.legendFormat // "")\u001f\(.expr)"' "$dashboard" > "$scratch/panels"
[ -s "$scratch/panels" ] || fail "the dashboard has no panel with a query"
cut -d "$us" -f1 "$scratch/panels" | uniq > "$scratch/titles"
while IFS= read -r title; do
	grep -F "$title$us" "$scratch/panels" > "$scratch/panel"
	# shellcheck disable=SC2016 # Grafana's variable, not the shell's
	case $(cut -d "$us" -f4 "$scratch/panel") in *'$mac'*) macs=$dashboard_macs ;; *) macs=fleet ;; esac
	for machine in $macs; do
		instance=$(awk -v m="$machine" '$2 == m { print $1 }' "$scratch/targets")
		promised "$title" "$machine" > "$scratch/want.panel" ||
			{ fail "the test promises nothing for the dashboard's panel \"$title\""; break; }
		: > "$scratch/got.panel"
		while IFS="$us" read -r _ instant legend expr; do
			expr=$(printf '%s\n' "$expr" | sed "s/\\\$mac/$instance/g")
			shown "$expr" "$instant" "$legend" >> "$scratch/got.panel" ||
				fail "the query of the panel \"$title\" fails: $expr: $(cat "$scratch/panel.answer")"
		done < "$scratch/panel"
		sort "$scratch/got.panel" -o "$scratch/got.panel"
		APPROXIMATE=${approximate:-0} agree "$scratch/want.panel" "$scratch/got.panel" ||
			fail "the dashboard's panel \"$title\" ($machine) does not show the series it promises (- wanted, + got): $(diff "$scratch/want.panel" "$scratch/got.panel" | grep '^[<>]' | tr '\t' ' ')"
	done
done < "$scratch/titles"
echo "the dashboard's Mac variable, and its $(wc -l < "$scratch/titles") panels for $dashboard_macs"

# The alerts go to the Alertmanager started here.
curl -fsS --max-time 5 "$api/alertmanagers" |
	jq -e --arg u "127.0.0.1:$alertmanager_port" '[.data.activeAlertmanagers[].url | contains($u)] | any' > /dev/null ||
	fail "Prometheus does not send its alerts to the Alertmanager of alertmanager.yml"
for machine in $(grep -v '|crashing|' "$scratch/machines.list" | cut -d'|' -f1); do
	[ ! -s "$scratch/mac/$machine/err" ] || fail "the writer of $machine failed: $(head -n 3 "$scratch/mac/$machine/err")"
done
for machine in $(grep '|crashing|' "$scratch/machines.list" | cut -d'|' -f1); do
	grep -q "thermal-textfile.sh: keythermal was ended by SIGSEGV; its readings are left out" "$scratch/mac/$machine/err" ||
		fail "the writer of $machine does not say that keythermal crashed: $(head -n 3 "$scratch/mac/$machine/err")"
done
finish
