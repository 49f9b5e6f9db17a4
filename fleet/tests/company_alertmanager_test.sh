#!/bin/sh
# company_alertmanager_test.sh FLEET_DIR COMPANY_CONFIG UNPACKED_BIN
#
# The thermal alerts in a company's Alertmanager: COMPANY_CONFIG (with
# kube-prometheus's inhibit rules, among them critical over warning|info of
# an equal namespace and alertname) merged with merge-route, run by a real
# Alertmanager started on 127.0.0.1 and stopped by the test. The alerts of
# several Macs, of two clusters, posted to its API (v2) as Prometheus sends
# them: a Mac's critical holds back its own warning and nothing of another
# Mac (status.inhibitedBy of /api/v2/alerts), the company's own inhibition
# holds as before, and the thermal warnings make one notification per
# cluster and Prometheus server (the groups of /api/v2/alerts/groups).
# amtool and Alertmanager are looked for in UNPACKED_BIN (where
# tools/install-deps unpacks Debian's prometheus-alertmanager), then on the
# PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 company=$2 unpacked_bin=$3
need curl jq
stack_program amtool "$unpacked_bin" amtool
find_alertmanager "$unpacked_bin"

config=$scratch/merged.yml
sh "$fleet/merge-route" "$company" > "$config" 2> "$scratch/err" || {
	fail "merge-route: $(cat "$scratch/err")"
	finish
}
"$amtool" check-config "$config" > "$scratch/out" 2>&1 || fail "amtool check-config: $(cat "$scratch/out")"

serve Alertmanager "$scratch/alertmanager.log" -/ready alertmanager_of "$config" "$scratch/data"
api=http://127.0.0.1:$port/api/v2

# The alerts, as "NAME INSTANCE JOB LABELS SEVERITY STATE HELD_BY": LABELS
# the scrape's and the server's extra labels (- for none), HELD_BY the
# alerts holding it back as NAME/INSTANCE (- for none). Prometheus gives
# the thermal alerts component="thermal-probes" and no namespace. Hot-a's
# critical holds back its own warning alone: warm-b's, in the same cluster,
# and warm-c's, of another, stand; stopped-f's page for its stopped
# readings holds back its stale warning, not stale-e's. The Kubernetes alerts are held back by
# kube-prometheus's rule as they were before the merge.
cat > "$scratch/alerts" <<'END'
ThermalGpuCritical hot-a:9100 macos cluster=eu,prometheus=monitoring/k8s critical active -
ThermalGpuHot hot-a:9100 macos cluster=eu,prometheus=monitoring/k8s warning suppressed ThermalGpuCritical/hot-a:9100
ThermalGpuHot warm-b:9100 macos cluster=eu,prometheus=monitoring/k8s warning active -
ThermalGpuHot warm-c:9100 macos cluster=us,prometheus=monitoring/k8s warning active -
ThermalGpuHot warm-d:9100 macos cluster=us,prometheus=lab warning active -
ThermalReadingsStale stale-e:9100 macos cluster=eu,prometheus=monitoring/k8s warning active -
ThermalReadingsStoppedHot stopped-f:9100 macos cluster=eu,prometheus=monitoring/k8s critical active -
ThermalReadingsStale stopped-f:9100 macos cluster=eu,prometheus=monitoring/k8s warning suppressed ThermalReadingsStoppedHot/stopped-f:9100
KubePodCrashLooping api-0 kube-state-metrics namespace=payments critical active -
KubePodCrashLooping api-0 kube-state-metrics namespace=payments warning suppressed KubePodCrashLooping/api-0
KubePodCrashLooping web-0 kube-state-metrics namespace=shop warning active -
END
jq -Rn '[inputs | split(" ") | {labels: ({alertname: .[0], instance: .[1], job: .[2], severity: .[4]}
		+ (if .[0] | startswith("Thermal") then {component: "thermal-probes"} else {} end)
		+ (if .[3] == "-" then {} else .[3] | split(",") | map(split("=") | {(.[0]): .[1]}) | add end)),
	annotations: {summary: "test"}}]' "$scratch/alerts" > "$scratch/post.json"
curl -fsS --max-time 5 -X POST -H 'Content-Type: application/json' --data @"$scratch/post.json" \
	"$api/alerts" > "$scratch/out" 2>&1 || fail "Alertmanager did not take the alerts: $(cat "$scratch/out")"

# The same lines from /api/v2/alerts, the holders named from their
# fingerprints.
cut -d ' ' -f 1-7 "$scratch/alerts" | sort > "$scratch/want"
# The thermal warnings' notifications: the cluster and Prometheus of each
# group of thermal-warning, with its Macs.
cat > "$scratch/groups.want" <<'END'
ThermalGpuHot eu monitoring/k8s hot-a:9100,warm-b:9100
ThermalGpuHot us lab warm-d:9100
ThermalGpuHot us monitoring/k8s warm-c:9100
ThermalReadingsStale eu monitoring/k8s stale-e:9100,stopped-f:9100
END
# Until Alertmanager shows them so, or a minute (a bound against a hang: a
# loaded machine may take its time).
deadline=$(($(date +%s) + 60))
while :; do
	curl -fsS --max-time 5 "$api/alerts" > "$scratch/answer" 2>/dev/null &&
		jq -r '(map({(.fingerprint): "\(.labels.alertname)/\(.labels.instance)"}) | add) as $name | .[] |
			(.labels | to_entries | map(select(.key | IN("cluster", "prometheus", "namespace")))
				| sort_by(.key) | map("\(.key)=\(.value)") | join(",")) as $extra |
			"\(.labels.alertname) \(.labels.instance) \(.labels.job) \(if $extra == "" then "-" else $extra end) \(.labels.severity) \(.status.state) \(.status.inhibitedBy | map($name[.]) | sort | if . == [] then "-" else join(",") end)"' \
			"$scratch/answer" | sort > "$scratch/got"
	curl -fsS --max-time 5 "$api/alerts/groups" > "$scratch/answer" 2>/dev/null &&
		jq -r '.[] | select(.receiver.name == "thermal-warning") |
			"\(.alerts[0].labels.alertname) \(.labels.cluster // "-") \(.labels.prometheus // "-") \(.alerts | map(.labels.instance) | sort | join(","))"' \
			"$scratch/answer" | sort > "$scratch/groups.got"
	cmp -s "$scratch/want" "$scratch/got" && cmp -s "$scratch/groups.want" "$scratch/groups.got" && break
	if [ "$(date +%s)" -ge "$deadline" ]; then
		cmp -s "$scratch/want" "$scratch/got" || {
			fail "Alertmanager does not hold back the alerts as wanted (- wanted, + got):"
			diff -u "$scratch/want" "$scratch/got" | sed '1,2d' >&2
		}
		cmp -s "$scratch/groups.want" "$scratch/groups.got" || {
			fail "the thermal warnings are not grouped by cluster and Prometheus (- wanted, + got):"
			diff -u "$scratch/groups.want" "$scratch/groups.got" | sed '1,2d' >&2
		}
		break
	fi
	sleep 0.5
done
finish
