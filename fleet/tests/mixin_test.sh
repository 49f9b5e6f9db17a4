#!/bin/sh
# mixin_test.sh FLEET_DIR UNPACKED_BIN
#
# The files kept in FLEET_DIR (thermal-rules.yml, alertmanager.yml) are
# those the mixin in FLEET_DIR/mixin generates, byte for byte; and the mixin
# built with another _config (variant.jsonnet, beside this test) generates
# rules that follow it: promtool accepts them and they pass their own unit
# tests (variant.test.yml), which a rule file of the defaults fails; its
# Alertmanager route takes the alerts of its own routing label, never the
# defaults', and groups them by its own labels. promtool and amtool are
# looked for in UNPACKED_BIN, then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 unpacked_bin=$2
tests=$(cd "$(dirname "$0")" && pwd)
need jsonnet
stack_program promtool "$unpacked_bin" promtool
stack_program amtool "$unpacked_bin" amtool
generated="thermal-rules.yml alertmanager.yml"

"$fleet/mixin/generate" "$fleet/mixin/mixin.libsonnet" "$scratch/default" > "$scratch/out" 2>&1 ||
	fail "fleet/mixin/generate failed: $(cat "$scratch/out")"
for file in $generated; do
	cmp -s "$fleet/$file" "$scratch/default/$file" ||
		fail "$file is not what the mixin generates (run fleet/mixin/generate; - kept, + generated): $(diff -u "$fleet/$file" "$scratch/default/$file" | sed '1,2d' | head -n 20)"
done

"$fleet/mixin/generate" "$tests/variant.jsonnet" "$scratch/variant" > "$scratch/out" 2>&1 ||
	fail "fleet/mixin/generate failed on variant.jsonnet: $(cat "$scratch/out")"
"$promtool" check rules "$scratch/variant/thermal-rules.yml" > "$scratch/out" 2>&1 ||
	fail "promtool check rules on the variant: $(cat "$scratch/out")"
cp "$tests/variant.test.yml" "$scratch/variant/"
"$promtool" test rules "$scratch/variant/variant.test.yml" > "$scratch/out" 2>&1 ||
	fail "the variant's rules fail their unit tests: $(cat "$scratch/out")"
# The same tests on the defaults' rules fail: they test the variant.
cp "$tests/variant.test.yml" "$scratch/default/"
"$promtool" test rules "$scratch/default/variant.test.yml" > "$scratch/out" 2>&1 &&
	fail "the variant's unit tests pass on the defaults' rules too: they do not show the variant"

config=$scratch/variant/alertmanager.yml
"$amtool" check-config "$config" > "$scratch/out" 2>&1 || fail "amtool check-config on the variant: $(cat "$scratch/out")"
while read -r receiver labels; do
	# shellcheck disable=SC2086 # the labels are words
	"$amtool" config routes test --config.file="$config" --verify.receivers="$receiver" \
		$labels > "$scratch/out" 2>&1 ||
		fail "the variant's route does not send $labels to $receiver alone: $(cat "$scratch/out")"
done <<'END'
thermal-critical alertname=ThermalGpuCritical team=render instance=mac:9100 job=buildfarm severity=critical
thermal-warning alertname=ThermalGpuHot team=render instance=mac:9100 job=buildfarm severity=warning
default alertname=ThermalGpuHot component=thermal-probes instance=mac:9100 job=macos severity=warning
END
jsonnet -e 'function(text) std.parseYaml(text).route.routes[0].group_by' --tla-str-file text="$config" |
	jq -c . > "$scratch/group_by" 2>&1
[ "$(cat "$scratch/group_by")" = '["alertname","severity","site"]' ] ||
	fail "the variant's route does not group by its groupLabels: $(cat "$scratch/group_by")"
finish
