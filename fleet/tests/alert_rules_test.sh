#!/bin/sh
# alert_rules_test.sh FLEET_DIR RULES_TESTS README UNPACKED_BIN
#
# The Prometheus example as shipped: promtool accepts prometheus.yml and the
# rule file it loads (thermal-rules.yml), and the rules pass their unit tests
# (RULES_TESTS, for "promtool test rules"). The defaults stated at the top of
# the rule file are those of its rules (each alert's severity, duration,
# threshold and window); no alert name is used at two severities; every
# summary ends with a period; every alert's runbook link is the mixin's
# runbookURLPattern with the alert's own section of the README (the fleet
# path's), which exists; the README names every alert with its defaults. promtool is looked for in UNPACKED_BIN (where
# tools/install-deps unpacks Debian's prometheus package), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 rules_tests=$2 readme=$3 unpacked_bin=$4
rules=$fleet/thermal-rules.yml
stack_program promtool "$unpacked_bin" promtool

"$promtool" check config "$fleet/prometheus.yml" > "$scratch/out" 2>&1 ||
	fail "promtool check config prometheus.yml: $(cat "$scratch/out")"
grep -q 'thermal-rules.yml' "$scratch/out" || fail "prometheus.yml does not load thermal-rules.yml"
"$promtool" check rules "$rules" > "$scratch/out" 2>&1 ||
	fail "promtool check rules thermal-rules.yml: $(cat "$scratch/out")"
"$promtool" test rules "$rules_tests" > "$scratch/out" 2>&1 ||
	fail "promtool test rules: $(cat "$scratch/out")"

# The rule file as JSON, read by jsonnet's YAML reader (which takes the
# generated file's one-line strings).
need jq jsonnet
jsonnet -e 'function(text) std.parseYaml(text)' --tla-str-file text="$rules" > "$scratch/rules.json" 2> "$scratch/out" ||
	fail "jsonnet does not read thermal-rules.yml: $(cat "$scratch/out")"
jq -c '.groups[].rules[] | select(.alert)' "$scratch/rules.json" > "$scratch/alerts.json"

# Each alert rule as "NAME SEVERITY FOR THRESHOLD WINDOW" (threshold and
# window "-" where its expression has none), in file order.
jq -r '(.expr | capture("\\[(?<window>[0-9]+[smh])\\]\\) > (?<threshold>[0-9.]+)( |$)") // {window: "-", threshold: "-"}) as $t
	| "\(.alert) \(.labels.severity) \(.for) \($t.threshold) \($t.window)"' "$scratch/alerts.json" > "$scratch/rules.in_order"
sort "$scratch/rules.in_order" > "$scratch/rules"
[ -s "$scratch/rules" ] || fail "no alert read from thermal-rules.yml"
# The same from the defaults at the top: "#   NAME SEVERITY ... for FOR",
# with "above N °C over W" where the alert has a threshold.
sed -n 's/^#   \(Thermal[A-Za-z]*\) \([a-z]*\) .*for \([0-9]*[smh]\)$/\1 \2 \3/p' "$rules" |
	while read -r name severity duration; do
		line=$(grep "^#   $name $severity " "$rules")
		threshold=$(printf '%s\n' "$line" | sed -n 's/.*above \([0-9.]*\) °C over \([0-9]*[smh]\).*/\1/p')
		window=$(printf '%s\n' "$line" | sed -n 's/.*above \([0-9.]*\) °C over \([0-9]*[smh]\).*/\2/p')
		echo "$name $severity $duration ${threshold:--} ${window:--}"
	done | sort > "$scratch/stated"
cmp -s "$scratch/rules" "$scratch/stated" ||
	fail "the defaults at the top of thermal-rules.yml are not its rules' (- stated, + rules): $(diff "$scratch/stated" "$scratch/rules")"

# Each alert's description states its own numbers: its duration, and its
# threshold and window where it has them.
jq -r '"\(.alert)|\(.annotations.description)"' "$scratch/alerts.json" > "$scratch/descriptions"
# The rules in file order beside their descriptions, the same alerts.
paste -d '|' "$scratch/rules.in_order" "$scratch/descriptions" | while IFS='|' read -r rule name text; do
	# shellcheck disable=SC2086 # the rule's words
	set -- $rule
	[ "$1" = "$name" ] || { echo "the rules and descriptions are not read in the same order: $1, $name"; continue; }
	for said in "${3%m} minute" "$4 °C" "${5%m} minutes"; do
		case $said in "- °C" | "- minutes") continue ;; esac
		case $text in *"$said"*) ;; *) echo "the description of $1 ($2) does not say $said:$text" ;; esac
	done
done > "$scratch/unsaid"
[ ! -s "$scratch/unsaid" ] || fail "$(cat "$scratch/unsaid")"

# No alert name at two severities: an inhibition by name and severity (as
# kube-prometheus's) would hold back one Mac's warning by another's
# critical.
jq -r '"\(.alert) \(.labels.severity)"' "$scratch/alerts.json" | sort -u | cut -d' ' -f1 | uniq -d > "$scratch/twice"
[ ! -s "$scratch/twice" ] || fail "alert names used at two severities: $(cat "$scratch/twice")"

# Every summary is a sentence, ending with a period, as the monitoring
# mixins write them.
jq -r 'select(.annotations.summary | test("[.]$") | not) | "\(.alert): \(.annotations.summary)"' \
	"$scratch/alerts.json" > "$scratch/unended"
[ ! -s "$scratch/unended" ] || fail "summaries that do not end with a period: $(cat "$scratch/unended")"

# Every alert's runbook_url is the mixin's runbookURLPattern with the
# alert's own anchor, its name in lower case.
pattern=$(jsonnet -S -e "(import '$fleet/mixin/mixin.libsonnet')._config.runbookURLPattern" 2> "$scratch/out") ||
	fail "jsonnet does not read the mixin's runbookURLPattern: $(cat "$scratch/out")"
jq -r '.alert' "$scratch/alerts.json" | sort -u > "$scratch/alerts"
jq -r '"\(.alert) \(.annotations.runbook_url)"' "$scratch/alerts.json" > "$scratch/runbooks"
while read -r alert; do
	anchor=$(printf '%s' "$alert" | tr 'A-Z' 'a-z')
	# shellcheck disable=SC2059 # the pattern is the format
	want=$(printf "$pattern" "$anchor")
	links=$(grep -c "^$alert " "$scratch/runbooks")
	same=$(grep -cxF "$alert $want" "$scratch/runbooks")
	[ "$links" -ge 1 ] && [ "$links" = "$same" ] ||
		fail "each $alert rule's runbook_url is not $want: $(grep "^$alert " "$scratch/runbooks")"
done < "$scratch/alerts"

# The README: a section of its own for each alert (the runbook's anchor),
# with its severities, durations and thresholds, and what is left to other
# alerts.
sed -n '/^# Monitoring many Macs$/,$p' "$readme" > "$scratch/section"
[ -s "$scratch/section" ] || fail "$readme is not titled \"Monitoring many Macs\""
while read -r alert; do
	sed -n "/^### $alert\$/,/^##/p" "$scratch/section" > "$scratch/alert"
	[ -s "$scratch/alert" ] || { fail "the README has no section \"### $alert\" for its runbook link"; continue; }
	grep "^$alert " "$scratch/rules" | while read -r _ severity duration threshold window; do
		for said in "$severity" "${duration%m} minute" "$threshold" "${window%m} minute"; do
			[ "$said" = - ] || [ "$said" = "- minute" ] || grep -q -- "$said" "$scratch/alert" ||
				echo "the README's section on $alert does not say $said"
		done
	done > "$scratch/missing"
	[ ! -s "$scratch/missing" ] || fail "$(cat "$scratch/missing")"
done < "$scratch/alerts"
for said in NodeTextFileCollectorScrapeError 'up == 0' runbookURLPattern fleet/mixin/generate alertmanager.yml; do
	grep -q -- "$said" "$scratch/section" || fail "the README's section on monitoring does not mention $said"
done
dir=$(sed -n 's|.*<string>\(/.*\)/thermal.prom</string>.*|\1|p' "$fleet/local.thermal-textfile.plist")
[ -n "$dir" ] || fail "local.thermal-textfile.plist writes no thermal.prom"
grep -q -- "--collector.textfile.directory=$dir\$" "$scratch/section" ||
	fail "the README does not start node_exporter on the launchd job's directory, $dir"
finish
