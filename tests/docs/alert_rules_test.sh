#!/bin/sh
# alert_rules_test.sh EXAMPLES_DIR RULES_TESTS README UNPACKED_BIN
#
# The Prometheus example as shipped: promtool accepts prometheus.yml and the
# rule file it loads (thermal-rules.yml), and the rules pass their unit tests
# (RULES_TESTS, for "promtool test rules"). The defaults stated at the top of
# the rule file are those of its rules, the README's section on monitoring
# names every alert, and the runbook link leads to the README's table of
# statuses. promtool is looked for in UNPACKED_BIN (where tools/install-deps
# unpacks Debian's prometheus package), then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
examples=$1 rules_tests=$2 readme=$3 unpacked_bin=$4
rules=$examples/thermal-rules.yml
promtool=$(PATH=$unpacked_bin:$PATH && command -v promtool) || {
	echo "FAIL: promtool is not installed (tools/install-deps test provides it: Debian's prometheus package, or brew install prometheus)" >&2
	exit 1
}
echo "promtool: $promtool"

"$promtool" check config "$examples/prometheus.yml" > "$scratch/out" 2>&1 ||
	fail "promtool check config prometheus.yml: $(cat "$scratch/out")"
grep -q 'thermal-rules.yml' "$scratch/out" || fail "prometheus.yml does not load thermal-rules.yml"
"$promtool" check rules "$rules" > "$scratch/out" 2>&1 ||
	fail "promtool check rules thermal-rules.yml: $(cat "$scratch/out")"
"$promtool" test rules "$rules_tests" > "$scratch/out" 2>&1 ||
	fail "promtool test rules: $(cat "$scratch/out")"

# The defaults at the top ("#   Alert  above N ... for D") against the
# rules: each alert's for, and its threshold as "> N" in its expression.
awk '/^ *- (alert|record):/ { a = $3 } /^ *for:/ { print a, $2 }' "$rules" | sort > "$scratch/durations"
sed -n 's/^#   \(Thermal[A-Za-z]*\) .* for \([0-9a-z]*\)$/\1 \2/p' "$rules" | sort > "$scratch/stated"
[ -s "$scratch/durations" ] || fail "no alert in thermal-rules.yml has a duration"
cmp -s "$scratch/durations" "$scratch/stated" ||
	fail "the durations at the top of thermal-rules.yml are not its rules': $(diff "$scratch/stated" "$scratch/durations")"
sed -En 's/^#   (Thermal[A-Za-z]*) .*(above|older than) ([0-9.]+) .*/\1 \3/p' "$rules" > "$scratch/thresholds"
[ "$(wc -l < "$scratch/thresholds")" -eq 2 ] || fail "the top of thermal-rules.yml states no threshold for the hot GPU or the old file"
while read -r alert threshold; do
	awk -v a="$alert" '/^ *- (alert|record):/ { in_it = ($3 == a) } in_it' "$rules" |
		grep -q "> $threshold\$" || fail "$alert's expression has no '> $threshold', the threshold stated at the top"
done < "$scratch/thresholds"

# Every alert in the README's section, and the runbook link to its table.
sed -n '/^## Monitoring many Macs/,/^## /p' "$readme" > "$scratch/section"
[ -s "$scratch/section" ] || fail "README.md has no section \"Monitoring many Macs\""
sed -n 's/^ *- alert: *//p' "$rules" | sort -u > "$scratch/alerts"
while read -r alert; do
	grep -q "\`$alert\`" "$scratch/section" || fail "the README's section on monitoring does not explain $alert"
done < "$scratch/alerts"
# The README states each alert's defaults, and the plist's directory.
while read -r alert duration; do
	row=$(grep "^| \`$alert\` |" "$scratch/section")
	case $row in *"${duration%m} minutes"*) ;; *) fail "the README does not give $alert's duration, $duration" ;; esac
	threshold=$(awk -v a="$alert" '$1 == a { print $2 }' "$scratch/thresholds")
	case $row in *"$threshold"*) ;; *) fail "the README does not give $alert's threshold, $threshold" ;; esac
done < "$scratch/durations"
dir=$(sed -n 's|.*<string>\(/.*\)/thermal.prom</string>.*|\1|p' "$examples/local.thermal-textfile.plist")
[ -n "$dir" ] || fail "local.thermal-textfile.plist writes no thermal.prom"
grep -q -- "--collector.textfile.directory=$dir\$" "$scratch/section" ||
	fail "the README does not start node_exporter on the launchd job's directory, $dir"
grep -q '^## Why is my reading null?$' "$readme" || fail "README.md has no heading \"Why is my reading null?\""
grep -q 'runbook_url: ".*#why-is-my-reading-null"$' "$rules" ||
	fail "the runbook link of thermal-rules.yml does not lead to the README's \"Why is my reading null?\""
finish
