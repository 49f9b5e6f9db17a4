#!/bin/sh
# merge_route_test.sh FLEET_DIR COMPANY_CONFIG UNPACKED_BIN
#
# The thermal route merged into a company's Alertmanager configuration as
# the README says, with merge-route (under the system's awk and the BWK awk
# of a Mac's base system, the same file from each): COMPANY_CONFIG (archive
# route that continues, null route, Kubernetes and Linux-node routes, a
# critical catch-all, kube-prometheus's inhibit rules) and the merged file
# pass amtool check-config; by amtool config routes test, every thermal
# alert reaches its thermal receiver and the archive, and every other alert,
# other teams' alerts named Thermal... too, reaches exactly the receivers
# it reached before the merge. A bare configuration (one receiver, no
# routes, no inhibit rules) takes the route as well; a file merged already
# (its route there), or written in flow style, is refused. A _config whose
# receivers are the company's own (fleet/mixin/generate) merges with those
# used as they are and only the others added, and merge-route names on
# standard error the receivers it added empty. amtool is looked for in
# UNPACKED_BIN (where tools/install-deps unpacks Debian's
# prometheus-alertmanager), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 company=$2 unpacked_bin=$3
stack_program amtool "$unpacked_bin" amtool

for awk in $awks; do
	AWK=$awk sh "$fleet/merge-route" "$company" > "$scratch/merged.$awk" 2> "$scratch/err.$awk" ||
		fail "merge-route under $awk: $(cat "$scratch/err.$awk")"
done
merged=$scratch/merged.awk
# The receivers it adds have no notification settings: it says so, in one
# line that names them.
grep 'receivers' "$scratch/err.awk" > "$scratch/said"
if [ "$(wc -l < "$scratch/said")" -ne 1 ] ||
	! grep -q 'thermal-critical, thermal-warning empty.*notification settings' "$scratch/said"; then
	fail "merge-route does not say in one line that it added thermal-critical and thermal-warning empty: $(cat "$scratch/err.awk")"
fi
for awk in $awks; do
	cmp -s "$merged" "$scratch/merged.$awk" || fail "merge-route writes another file under $awk than under awk"
done
# Every line of the company's file is kept as it was, in its order: the
# merged file differs from it by added lines alone.
diff "$company" "$merged" | grep -v -e '^>' -e '^[0-9]*a[0-9,]*$' > "$scratch/changed" &&
	fail "merge-route changes or drops lines of the company's file: $(cat "$scratch/changed")"

for config in "$company" "$merged"; do
	"$amtool" check-config "$config" > "$scratch/out" 2>&1 ||
		fail "amtool check-config $config: $(cat "$scratch/out")"
done

# routes CONFIG LABEL...: the receivers amtool routes an alert to.
routes() {
	config=$1
	shift
	"$amtool" config routes test --config.file="$config" "$@" 2> "$scratch/err" ||
		echo "amtool failed: $(cat "$scratch/err")"
}

# Label sets, with the receivers each reaches after the merge: "before"
# for the same as before it. The thermal alerts carry the rules' labels
# (component, the scrape's job and instance, severity); those of other
# teams, of the same names or not, carry none of component.
while read -r want labels; do
	# shellcheck disable=SC2086 # the labels are words
	after=$(routes "$merged" $labels)
	# shellcheck disable=SC2086
	[ "$want" = before ] && want=$(routes "$company" $labels)
	case "$want $after" in
	*"amtool failed"* | " "* | *" ") fail "amtool routes $labels nowhere: before '$want', after '$after'" ;;
	*) [ "$after" = "$want" ] || fail "$labels goes to $after after the merge, not to $want" ;;
	esac
done <<'END'
archive,thermal-warning alertname=ThermalGpuHot component=thermal-probes instance=mac-01:9100 job=macos severity=warning
archive,thermal-critical alertname=ThermalGpuCritical component=thermal-probes instance=mac-01:9100 job=macos severity=critical
archive,thermal-critical alertname=ThermalReadingsStoppedHot component=thermal-probes instance=mac-01:9100 job=macos severity=critical
archive,thermal-warning alertname=ThermalReadingsStale component=thermal-probes instance=mac-01:9100 job=macos severity=warning
archive,thermal-warning alertname=ThermalReadingsAbsent component=thermal-probes instance=mac-01:9100 job=macos severity=warning
archive,thermal-warning alertname=ThermalNoGpuReading component=thermal-probes instance=mac-01:9100 job=macos severity=warning
archive,thermal-critical alertname=ThermalGpuCritical cluster=eu component=thermal-probes instance=mac-01:9100 job=node prometheus=monitoring/k8s severity=critical
before alertname=Watchdog severity=none
before alertname=InfoInhibitor namespace=payments severity=none
before alertname=KubePodCrashLooping namespace=payments severity=warning
before alertname=KubePodCrashLooping namespace=payments severity=critical
before alertname=NodeFilesystemAlmostOutOfSpace instance=db-01:9100 job=node severity=warning
before alertname=ThermalThrottlingDetected instance=db-01:9100 job=node severity=warning
before alertname=ThermalThrottlingDetected instance=db-01:9100 job=node severity=critical
before alertname=ThermalGpuHot instance=gpu-node-3 job=dcgm-exporter namespace=gpu-operator severity=warning
before alertname=ThermalZoneHot instance=pdu-2 job=snmp severity=critical
before alertname=ThermalZoneHot instance=pdu-2 job=snmp severity=warning
before alertname=TargetDown instance=mac-01:9100 job=macos severity=critical
before alertname=TargetDown instance=mac-01:9100 job=macos severity=warning
before alertname=BackupLate severity=info
END

# A configuration with nothing but its root receiver: the route, the
# receivers and the inhibit rules are added in full.
cat > "$scratch/bare.yml" <<'END'
route:
  receiver: team
receivers:
  - name: team
END
sh "$fleet/merge-route" "$scratch/bare.yml" > "$scratch/bare-merged.yml" 2> "$scratch/err" ||
	fail "merge-route on a bare configuration: $(cat "$scratch/err")"
"$amtool" check-config "$scratch/bare-merged.yml" > "$scratch/out" 2>&1 ||
	fail "amtool check-config on the merged bare configuration: $(cat "$scratch/out")"
grep -q '^inhibit_rules:' "$scratch/bare-merged.yml" || fail "the merged bare configuration has no inhibit rules"
for labels in "thermal-critical alertname=ThermalGpuCritical component=thermal-probes severity=critical" \
	"team alertname=ThermalZoneHot severity=critical"; do
	# shellcheck disable=SC2086
	set -- $labels
	want=$1
	shift
	got=$(routes "$scratch/bare-merged.yml" "$@")
	[ "$got" = "$want" ] || fail "in the merged bare configuration, $* goes to $got, not to $want"
done

# A _config that points the route at the company's own receivers, one or
# both: those are used as they are, only the others are added (and said
# to be empty), and the alerts reach the company's receivers. As
# "CONFIG WARNING_RECEIVER CRITICAL_RECEIVER ADDED_EMPTY" (- for none).
need jsonnet
while read -r name warning critical added; do
	printf "(import '%s') + { _config+:: { warningReceiver: '%s', criticalReceiver: '%s' } }\n" \
		"$fleet/mixin/mixin.libsonnet" "$warning" "$critical" > "$scratch/$name.jsonnet"
	"$fleet/mixin/generate" "$scratch/$name.jsonnet" "$scratch/$name" > "$scratch/out" 2>&1 ||
		fail "fleet/mixin/generate on $name: $(cat "$scratch/out")"
	sh "$fleet/merge-route" "$company" "$scratch/$name/alertmanager.yml" > "$scratch/$name-merged.yml" 2> "$scratch/err" || {
		fail "merge-route refuses the route to the company's receivers ($name): $(cat "$scratch/err")"
		continue
	}
	"$amtool" check-config "$scratch/$name-merged.yml" > "$scratch/out" 2>&1 ||
		fail "amtool check-config on $name merged: $(cat "$scratch/out")"
	if [ "$added" = - ]; then
		grep 'added' "$scratch/err" && fail "merge-route ($name) says it added receivers, though the company has both"
	else
		grep -q "added the receivers $added empty" "$scratch/err" ||
			fail "merge-route ($name) does not say it added $added alone empty: $(cat "$scratch/err")"
	fi
	for labels in "$critical alertname=ThermalGpuCritical severity=critical" "$warning alertname=ThermalGpuHot severity=warning"; do
		# shellcheck disable=SC2086
		set -- $labels
		want=archive,$1
		shift
		got=$(routes "$scratch/$name-merged.yml" component=thermal-probes instance=mac-01:9100 job=macos "$@")
		[ "$got" = "$want" ] || fail "merged with $name, $* goes to $got, not to $want"
	done
	got=$(routes "$scratch/$name-merged.yml" alertname=KubePodCrashLooping namespace=payments severity=critical)
	[ "$got" = "$(routes "$company" alertname=KubePodCrashLooping namespace=payments severity=critical)" ] ||
		fail "merged with $name, the company's critical Kubernetes alert goes to $got"
done <<'END'
own-critical thermal-warning ops-pager thermal-warning
own-both linux-nodes ops-pager -
END

# Refused, with the reason and no output: a file merged already (also one
# that took no receiver), and a route in flow style.
printf 'route: {receiver: team}\nreceivers:\n  - name: team\n' > "$scratch/flow.yml"
for refused in "$merged:merged already" "$scratch/own-both-merged.yml:merged already" "$scratch/flow.yml:flow style"; do
	file=${refused%:*} reason=${refused##*:}
	if sh "$fleet/merge-route" "$file" > "$scratch/out" 2> "$scratch/err"; then
		fail "merge-route takes $file"
	else
		grep -q "$reason" "$scratch/err" || fail "merge-route refuses $file without saying \"$reason\": $(cat "$scratch/err")"
		[ ! -s "$scratch/out" ] || fail "merge-route writes a configuration though it refuses $file"
	fi
done
finish
