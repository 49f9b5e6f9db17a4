#!/bin/sh
# manpage_test.sh PAGE hid|smc CHECK_OUTPUT
#
# The manual page passes mandoc's lint, and its example lines are real: each
# is a line the program can print (by the project's output checker), and
# together they show every status token the program defines. keythermal's
# page lists the GPU keys of the tests' table (check_output --keys), in order.
set -u
. "$(dirname "$0")/../support/lib.sh"
page=$1 kind=$2 check_output=$3
need mandoc

lint_page "$page"
mandoc -T utf8 "$page" > "$scratch/rendered" 2>&1 || fail "mandoc cannot render $page"

# The example report lines: the lines of the source that are one JSON object.
grep '^{".*}$' "$page" > "$scratch/examples"
: > "$scratch/shown"
while IFS= read -r line; do
	printf '%s\n' "$line" > "$scratch/line"
	"$check_output" "$kind" < "$scratch/line" 2> "$scratch/why" ||
		fail "example line rejected ($(cat "$scratch/why")): $line"
	printf '%s\n' "$line" | sed -n 's/.*"status":"\([a-z_]*\)".*/\1/p' >> "$scratch/shown"
done < "$scratch/examples"
sort -u "$scratch/shown" > "$scratch/shown.sorted"
tokens "$kind" "$scratch/defined"
if ! cmp -s "$scratch/defined" "$scratch/shown.sorted"; then
	fail "the example lines do not show exactly the program's status tokens (< defined, > shown):"
	diff "$scratch/defined" "$scratch/shown.sorted" >&2
fi

if [ "$kind" = smc ]; then
	"$check_output" --keys > "$scratch/table" || fail "check_output --keys failed"
	grep -E '^(T[A-Za-z0-9]{3} )*T[A-Za-z0-9]{3}$' "$page" | tr ' ' '\n' > "$scratch/listed"
	[ "$(wc -l < "$scratch/table")" -gt 0 ] || fail "check_output lists no key"
	cmp -s "$scratch/table" "$scratch/listed" ||
		fail "the keys on the page are not the GPU key table, in order"
fi
finish
