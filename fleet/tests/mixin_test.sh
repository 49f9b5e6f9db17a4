#!/bin/sh
# mixin_test.sh FLEET_DIR UNPACKED_BIN
#
# The files kept in FLEET_DIR (thermal-rules.yml, alertmanager.yml,
# dashboards/thermal-probes.json) are those the mixin in FLEET_DIR/mixin
# generates, byte for byte; the dashboard is one of Grafana's JSON model,
# which every alert's dashboard_url opens on its Mac; and the mixin
# built with another _config (variant.jsonnet, beside this test) generates
# rules that follow it: promtool accepts them and they pass their own unit
# tests (variant.test.yml), which a rule file of the defaults fails; its
# Alertmanager route takes the alerts of its own routing label, never the
# defaults', and groups them by its own labels; its dashboard reads its own
# Macs. The README's example of a _config of one's own, run as it says
# (its file and its command, read from FLEET_DIR/README.md) in a directory
# of its own, outside the clone and with no JSONNET_PATH, generates rules
# of that _config. promtool and amtool are
# looked for in UNPACKED_BIN, then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 unpacked_bin=$2
tests=$(cd "$(dirname "$0")" && pwd)
need jsonnet
stack_program promtool "$unpacked_bin" promtool
stack_program amtool "$unpacked_bin" amtool
generated="thermal-rules.yml alertmanager.yml dashboards/thermal-probes.json"

"$fleet/mixin/generate" "$fleet/mixin/mixin.libsonnet" "$scratch/default" > "$scratch/out" 2>&1 ||
	fail "fleet/mixin/generate failed: $(cat "$scratch/out")"
for file in $generated; do
	cmp -s "$fleet/$file" "$scratch/default/$file" ||
		fail "$file is not what the mixin generates (run fleet/mixin/generate; - kept, + generated): $(diff -u "$fleet/$file" "$scratch/default/$file" | sed '1,2d' | head -n 20)"
done

# The mixin's rules and alerts loaded side by side, as kube-prometheus puts
# a mixin's prometheusRules and prometheusAlerts in one PrometheusRule: no
# group name twice, and promtool accepts the file.
jsonnet -S -e "std.manifestYamlDoc({ local m = import '$fleet/mixin/mixin.libsonnet', groups: m.prometheusRules.groups + m.prometheusAlerts.groups })" \
	> "$scratch/side-by-side.yml" 2> "$scratch/out" || fail "the mixin's groups cannot be read: $(cat "$scratch/out")"
"$promtool" check rules "$scratch/side-by-side.yml" > "$scratch/out" 2>&1 ||
	fail "the mixin's rules and alerts side by side are refused: $(cat "$scratch/out")"

# The dashboard as Grafana's JSON model has it: a schemaVersion, a data
# source variable of Prometheus and a Mac variable that queries it, and
# panels of unique ids within the 24 columns, each of whose targets has a
# refId of its own and a query on that data source.
need jq
dashboard=$fleet/dashboards/thermal-probes.json
jq -r '
	def ds: .datasource == {type: "prometheus", uid: "${datasource}"};
	(if (.schemaVersion | type) != "number" then "no schemaVersion" else empty end),
	(if (.uid | type) != "string" or .title == null then "no uid or title" else empty end),
	(.templating.list as $v
		| if [$v[] | select(.type == "datasource" and .name == "datasource" and .query == "prometheus")] | length != 1
		  then "no data source variable of Prometheus" else empty end,
		  if [$v[] | select(.type == "query" and .name == "mac" and ds and (.query | test("label_values")))] | length != 1
		  then "no Mac variable that queries the data source" else empty end),
	(if ([.panels[].id] | length) != ([.panels[].id] | unique | length) then "panel ids are not unique" else empty end),
	(.panels[] | select(.gridPos.x + .gridPos.w > 24 or .gridPos.x < 0) | "panel \(.title) lies outside the 24 columns"),
	(.panels[] | select(.type != "row") | . as $p
		| if ds | not then "panel \($p.title) does not query the data source variable" else empty end,
		  if (.targets | length) == 0 then "panel \($p.title) has no query" else empty end,
		  if ([.targets[].refId] | unique | length) != (.targets | length) then "panel \($p.title): refIds repeat" else empty end,
		  (.targets[] | select((ds | not) or (.expr | type) != "string") | "panel \($p.title): a target without its query or data source"))
	' "$dashboard" > "$scratch/model" 2>&1 || fail "jq does not read $dashboard: $(cat "$scratch/model")"
[ ! -s "$scratch/model" ] || fail "the dashboard is not as Grafana's JSON model has it: $(cat "$scratch/model")"
# Every alert's dashboard_url: this dashboard, with its Mac variable set to
# the alert's instance.
uid=$(jq -r .uid "$dashboard")
jsonnet -e 'function(text) std.parseYaml(text)' --tla-str-file text="$fleet/thermal-rules.yml" |
	jq -r '.groups[].rules[] | select(.alert) | "\(.alert) \(.annotations.dashboard_url)"' > "$scratch/links"
[ -s "$scratch/links" ] || fail "no alert read from thermal-rules.yml"
grep -v " https://[^ ]*/d/$uid?var-mac={{ \$labels.instance | urlquery }}\$" "$scratch/links" > "$scratch/unlinked" &&
	fail "alerts whose dashboard_url does not open the dashboard ($uid) on their Mac: $(cat "$scratch/unlinked")"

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

# The variant's dashboard reads the variant's Macs: its Mac variable and
# every query of a node_exporter's metric select them, none the defaults'.
jq -r '.templating.list[].query, .panels[].targets[]?.expr | select(type == "string")
	| select(test("thermal_probes_|node_textfile_|label_values")) | select(contains("job=\"buildfarm\"") | not)' \
	"$scratch/variant/dashboards/thermal-probes.json" > "$scratch/unselected"
[ ! -s "$scratch/unselected" ] || fail "the variant's dashboard queries other Macs than its own: $(cat "$scratch/unselected")"

# The README's example: the block after its "for example `my-macs.jsonnet`:"
# as my-macs.jsonnet, and the arguments of its command that generates from
# it, run there.
example="$scratch/a user/my-macs.jsonnet"
mkdir -p "$(dirname "$example")"
awk 'found && /^    / { print substr($0, 5); block = 1; next }
	found && block && /[^ ]/ { exit }
	/for example `my-macs\.jsonnet`:$/ { found = 1 }' "$fleet/README.md" > "$example"
words=$(sed -n 's|^    fleet/mixin/generate \(my-macs\.jsonnet [^#]*\)#.*|\1|p' "$fleet/README.md")
selector=$(sed -n "s/^ *macSelector: '\(.*\)',\$/\1/p" "$example")
if [ -z "$words" ] || [ -z "$selector" ]; then
	fail "no example of a _config of one's own (its file with a macSelector, its command) in the README: '$words', $(cat "$example")"
else
	# shellcheck disable=SC2086 # the README's words
	set -- $words
	rules=$(dirname "$example")/$2/thermal-rules.yml
	# shellcheck disable=SC2086
	if ! (cd "$(dirname "$example")" && env -u JSONNET_PATH "$fleet/mixin/generate" $words) > "$scratch/out" 2>&1; then
		fail "the README's example of a _config does not generate: $(cat "$scratch/out")"
	elif ! "$promtool" check rules "$rules" > "$scratch/out" 2>&1; then
		fail "promtool check rules on the README's example: $(cat "$scratch/out")"
	else
		grep -qF "up{$selector}" "$rules" || fail "the README's example generates rules of other Macs than $selector"
	fi
fi

config=$scratch/variant/alertmanager.yml
"$amtool" check-config "$config" > "$scratch/out" 2>&1 || fail "amtool check-config on the variant: $(cat "$scratch/out")"
routed_alone "$config" <<'END'
thermal-critical alertname=ThermalGpuCritical team=render instance=mac:9100 job=buildfarm severity=critical
thermal-warning alertname=ThermalGpuHot team=render instance=mac:9100 job=buildfarm severity=warning
default alertname=ThermalGpuHot component=thermal-probes instance=mac:9100 job=macos severity=warning
END
jsonnet -e 'function(text) std.parseYaml(text).route.routes[0].group_by' --tla-str-file text="$config" |
	jq -c . > "$scratch/group_by" 2>&1
[ "$(cat "$scratch/group_by")" = '["alertname","severity","site"]' ] ||
	fail "the variant's route does not group by its groupLabels: $(cat "$scratch/group_by")"
finish
