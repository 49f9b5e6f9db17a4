#!/bin/sh
# readme_test.sh SOURCE_DIR CHECK_OUTPUT
#
# README.md stays true: its first screen says what the probes are, its
# example report lines are lines the programs can print, its "why is my
# reading null?" table has a row for every status token of both programs,
# and its relative links, and those of the examples' and the fleet path's
# READMEs, lead to files that exist. The machine library says
# where its readings come from within the repository: its README's links and
# the tables its profiles name are there.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 check_output=$2
readme=$src/README.md

# The first screen, for a reader who has never heard of the project: a
# sample line of each probe, which probe reads the GPU on which Mac, the
# state in one line, the install, and make run and make test in the first
# 30 lines.
head -n 40 "$readme" > "$scratch/screen"
head -n 30 "$readme" > "$scratch/top"
for target in run test; do
	grep -q "^    make $target " "$scratch/top" ||
		fail "the first 30 lines of README.md do not show make $target"
done
for kind in '{"gpu_core_c"' '{"status"'; do
	grep -q "^    $kind" "$scratch/screen" ||
		fail "the first screen of README.md shows no sample line $kind..."
done
grep -q '^| M1 | `hidthermal` |' "$scratch/screen" ||
	fail "the first screen of README.md does not say which probe reads the GPU on which Mac"
grep -q '^\*\*State:\*\* .*simulated Mac.*not yet run on a real' "$scratch/screen" ||
	fail "the first screen of README.md does not give the state in one line"
grep -q '^    brew install ' "$scratch/screen" ||
	fail "the first screen of README.md does not show the install"

grep '^    {".*}$' "$readme" | sed 's/^    //' > "$scratch/examples"
[ -s "$scratch/examples" ] || fail "README.md shows no report line"
while IFS= read -r line; do
	case $line in '{"gpu_core_c"'*) kind=hid ;; *) kind=smc ;; esac
	printf '%s\n' "$line" | "$check_output" "$kind" 2> "$scratch/why" ||
		fail "README.md example line rejected ($(cat "$scratch/why")): $line"
done < "$scratch/examples"

# The rows of the table under the heading "Why is my reading null?".
sed -n '/^## Why is my reading null?/,/^## /p' "$readme" | grep '^| `' > "$scratch/rows"
tokens hid "$scratch/hid.tokens"
tokens smc "$scratch/smc.tokens"
for token in $(cat "$scratch/hid.tokens" "$scratch/smc.tokens"); do
	[ "$token" = ok ] && continue
	grep -q "^| \`$token\` |" "$scratch/rows" || fail "the null-reading table has no row for $token"
done

# links FILE: every relative link of FILE leads to a file, from FILE's folder.
links() {
	grep -o '](\([^)#:]*\))' "$1" | sed 's/^](//; s/)$//' | sort -u > "$scratch/links"
	[ -s "$scratch/links" ] || fail "$1 has no relative link"
	while IFS= read -r link; do
		[ -e "$(dirname "$1")/$link" ] || fail "$1 links to $link, which does not exist"
	done < "$scratch/links"
}
links "$readme"
# The READMEs it leads to for the examples and the fleet path.
links "$src/docs/examples/README.md"
links "$src/fleet/README.md"
# And the files the README hands building and development to.
links "$src/docs/BUILDING.md"
links "$src/docs/CONTRIBUTING.md"

machines=$src/simulator/profiles/machines
if [ -f "$machines/README.md" ]; then
	links "$machines/README.md"
else
	fail "the machine library has no README"
fi
for profile in "$machines"/*.profile; do
	tables=$(grep '^#' "$profile" | grep -o '[A-Za-z0-9_.-]*\.tsv' | sort -u)
	[ -n "$tables" ] || fail "$profile names no table of facts"
	for table in $tables; do
		[ -f "$machines/$table" ] || fail "$profile refers to $table, which is not beside it"
	done
done
finish
