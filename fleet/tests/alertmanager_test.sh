#!/bin/sh
# alertmanager_test.sh FLEET_DIR UNPACKED_BIN
#
# The Alertmanager example as shipped: amtool accepts alertmanager.yml and
# routes each severity of the thermal alerts (those of the label
# component="thermal-probes") to its receiver, and any other alert (another
# team's, critical or not, or one named as ours without our label) to the
# root's own receiver, never a thermal one; a real Alertmanager, started on 127.0.0.1 with it and
# stopped by the test, holds back the warnings of a Mac whose GPU is
# critical (hot, a probe failing), and nothing else: not another job's Mac
# of the same name, nor any alert of a stale Mac, nor a warning by another
# (both probes failing: no reading, and each probe's failure). amtool and
# Alertmanager are looked for in UNPACKED_BIN (where tools/install-deps
# unpacks Debian's prometheus-alertmanager), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 unpacked_bin=$2
config=$fleet/alertmanager.yml
need curl jq
stack_program amtool "$unpacked_bin" amtool
find_alertmanager "$unpacked_bin"

"$amtool" check-config "$config" > "$scratch/out" 2>&1 || fail "amtool check-config: $(cat "$scratch/out")"
routed_alone "$config" <<'END'
thermal-critical alertname=ThermalGpuCritical component=thermal-probes instance=mac:9100 job=macos severity=critical
thermal-warning alertname=ThermalGpuHot component=thermal-probes instance=mac:9100 job=macos severity=warning
thermal-warning alertname=ThermalReadingsStale component=thermal-probes instance=mac:9100 job=macos severity=warning
thermal-warning alertname=ThermalProbeFailing component=thermal-probes instance=mac:9100 job=macos probe=keythermal severity=warning
default alertname=ThermalGpuCritical instance=mac:9100 job=macos severity=critical
default alertname=TargetDown instance=db:9100 job=node severity=critical
default alertname=NodeFilesystemAlmostOutOfSpace instance=db:9100 job=node severity=warning
default alertname=Watchdog severity=none
END

serve Alertmanager "$scratch/alertmanager.log" -/ready alertmanager_of "$config" "$scratch/data"
api=http://127.0.0.1:$port/api/v2

# The alerts Prometheus would send: name, instance, job, severity,
# whether Alertmanager must hold it back, and the probe of a failing one
# (- for none). The laptop and the build-farm Mac share an instance name,
# in two jobs. Both probes of the blind Mac fail: its three warnings are
# sent; the critical Mac's failing probe waits with its hot warning.
cat > "$scratch/alerts" <<'END'
ThermalReadingsStale stale:9100 macos warning active -
ThermalReadingsAbsent absent:9100 macos warning active -
ThermalGpuHot hot:9100 macos warning active -
ThermalNoGpuReading blind:9100 macos warning active -
ThermalProbeFailing blind:9100 macos warning active hidthermal
ThermalProbeFailing blind:9100 macos warning active keythermal
ThermalGpuCritical burning:9100 macos critical active -
ThermalGpuHot burning:9100 macos warning suppressed -
ThermalProbeFailing burning:9100 macos warning suppressed keythermal
ThermalReadingsStale mac-07:9100 laptops warning active -
ThermalGpuCritical mac-07:9100 buildfarm critical active -
ThermalGpuHot mac-07:9100 laptops warning active -
END
jq -Rn '[inputs | split(" ") | {labels: ({alertname: .[0], component: "thermal-probes", instance: .[1], job: .[2], severity: .[3]}
	+ (if .[5] == "-" then {} else {probe: .[5]} end)), annotations: {summary: "test"}}]' "$scratch/alerts" > "$scratch/post.json"
curl -fsS --max-time 5 -X POST -H 'Content-Type: application/json' --data @"$scratch/post.json" \
	"$api/alerts" > "$scratch/out" 2>&1 || fail "Alertmanager did not take the alerts: $(cat "$scratch/out")"

# Until Alertmanager shows each alert in the state wanted, or a minute (a
# bound against a hang: a loaded machine may take its time).
sort "$scratch/alerts" > "$scratch/want"
deadline=$(($(date +%s) + 60))
while :; do
	curl -fsS --max-time 5 "$api/alerts" > "$scratch/answer" 2>/dev/null &&
		jq -r '.[] | "\(.labels.alertname) \(.labels.instance) \(.labels.job) \(.labels.severity) \(.status.state) \(.labels.probe // "-")"' \
			"$scratch/answer" | sort > "$scratch/got"
	cmp -s "$scratch/want" "$scratch/got" && break
	if [ "$(date +%s)" -ge "$deadline" ]; then
		fail "Alertmanager does not hold back the alerts as its inhibit rules say (- wanted, + got):"
		diff -u "$scratch/want" "$scratch/got" | sed '1,2d' >&2
		break
	fi
	sleep 0.5
done
finish
