#!/bin/sh
# alertmanager_test.sh EXAMPLES_DIR UNPACKED_BIN
#
# The Alertmanager example as shipped: amtool accepts alertmanager.yml and
# routes each severity to its receiver; a real Alertmanager, started on
# 127.0.0.1 with it and stopped by the test, holds back the hot and
# no-reading alerts of a Mac whose readings are stale or absent, and the
# warning of a Mac whose GPU is critical, and nothing else. amtool and
# Alertmanager are looked for in UNPACKED_BIN (where tools/install-deps
# unpacks Debian's prometheus-alertmanager), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
examples=$1 unpacked_bin=$2
config=$examples/alertmanager.yml
need curl jq
stack_program amtool "$unpacked_bin" amtool
find_alertmanager "$unpacked_bin"

"$amtool" check-config "$config" > "$scratch/out" 2>&1 || fail "amtool check-config: $(cat "$scratch/out")"
for route in critical:thermal-critical warning:thermal-warning; do
	"$amtool" config routes test --config.file="$config" --verify.receivers="${route#*:}" \
		alertname=ThermalGpuHot instance=mac:9100 severity="${route%%:*}" > "$scratch/out" 2>&1 ||
		fail "a ${route%%:*} alert does not go to ${route#*:}: $(cat "$scratch/out")"
done

serve Alertmanager "$scratch/alertmanager.log" -/ready alertmanager_of "$config" "$scratch/data"
api=http://127.0.0.1:$port/api/v2

# The alerts Prometheus would send: name, instance, severity, and whether
# Alertmanager must hold it back.
cat > "$scratch/alerts" <<'END'
ThermalReadingsStale stale:9100 warning active
ThermalGpuHot stale:9100 warning suppressed
ThermalNoGpuReading stale:9100 warning suppressed
ThermalReadingsAbsent absent:9100 warning active
ThermalNoGpuReading absent:9100 warning suppressed
ThermalGpuHot hot:9100 warning active
ThermalNoGpuReading blind:9100 warning active
ThermalGpuHot burning:9100 critical active
ThermalGpuHot burning:9100 warning suppressed
END
jq -Rn '[inputs | split(" ") | {labels: {alertname: .[0], instance: .[1], severity: .[2], job: "macs"},
	annotations: {summary: "test"}}]' "$scratch/alerts" > "$scratch/post.json"
curl -fsS --max-time 5 -X POST -H 'Content-Type: application/json' --data @"$scratch/post.json" \
	"$api/alerts" > "$scratch/out" 2>&1 || fail "Alertmanager did not take the alerts: $(cat "$scratch/out")"

# Until Alertmanager shows each alert in the state wanted, or a minute (a
# bound against a hang: a loaded machine may take its time).
sort "$scratch/alerts" > "$scratch/want"
deadline=$(($(date +%s) + 60))
while :; do
	curl -fsS --max-time 5 "$api/alerts" > "$scratch/answer" 2>/dev/null &&
		jq -r '.[] | "\(.labels.alertname) \(.labels.instance) \(.labels.severity) \(.status.state)"' \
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
