#!/bin/sh
# lib_test.sh
#
# The shell tests' own helpers (tests/support/lib.sh) leave nothing behind: a test that
# leaves files in TMPDIR, as promtool does when it is interrupted, and is
# then stopped by a signal, or ends as it should, adds nothing to the TMPDIR
# it was started with.
set -u
. "$(dirname "$0")/../support/lib.sh"
lib=$(cd "$(dirname "$0")/../support" && pwd)/lib.sh

# A test of lib.sh that leaves a folder and a file in its TMPDIR, then
# waits to be stopped (or, given "end", ends).
cat > "$scratch/leaver.sh" <<'END'
. "$1"
mkdir "$(mktemp -d)/test_storage_left"
mktemp > /dev/null
echo ready > "$2"
[ "$3" = end ] && { finish; exit; }
while :; do sleep 0.1; done
END
for how in TERM HUP end; do
	outer=$scratch/outer-$how
	mkdir "$outer"
	TMPDIR=$outer sh "$scratch/leaver.sh" "$lib" "$scratch/ready-$how" "$how" > "$scratch/out-$how" 2>&1 &
	pid=$!
	i=0
	while [ ! -s "$scratch/ready-$how" ] && [ "$i" -lt 600 ] && kill -0 "$pid" 2>/dev/null; do
		sleep 0.1
		i=$((i + 1))
	done
	[ "$how" = end ] || kill -s "$how" "$pid" 2>/dev/null
	wait "$pid"
	left=$(ls -A "$outer")
	[ -z "$left" ] || fail "a test that ends ($how) leaves in its TMPDIR: $left"
done
finish
