#!/bin/sh
# mixin_test.sh FLEET_DIR UNPACKED_BIN
#
# The files kept in FLEET_DIR (thermal-rules.yml, alertmanager.yml) are
# those the mixin in FLEET_DIR/mixin generates, byte for byte; and the mixin
# built with another _config (variant.jsonnet, beside this test) generates
# rules that follow it: promtool accepts them and they pass their own unit
# tests (variant.test.yml), which a rule file of the defaults fails. promtool
# is looked for in UNPACKED_BIN, then on the PATH.
set -u
. "$(dirname "$0")/lib.sh"
fleet=$1 unpacked_bin=$2
tests=$(cd "$(dirname "$0")" && pwd)
need jsonnet
stack_program promtool "$unpacked_bin" promtool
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
finish
