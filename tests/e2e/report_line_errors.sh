#!/bin/sh
# report_line_errors.sh PROBE...
#
# A probe whose report line cannot be written (a full disk, a closed
# standard output) exits 1 after one line on standard error that names the
# probe and the system's reason; the line written in full exits 0, with
# nothing on standard error.
set -u
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for probe; do
	name=${probe##*/}
	while IFS='|' read -r where reason; do
		case $where in
		full) "$probe" > /dev/full 2> "$scratch/err" ;;
		closed) "$probe" >&- 2> "$scratch/err" ;;
		esac
		status=$?
		[ "$status" -eq 1 ] || fail "$name to a $where standard output: exit status $status, not 1"
		[ "$(cat "$scratch/err")" = "$name: cannot write the report line to standard output: $reason" ] ||
			fail "$name to a $where standard output: standard error says: $(cat "$scratch/err")"
	done <<'END'
full|No space left on device
closed|Bad file descriptor
END
	"$probe" > "$scratch/out" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 0 ] || fail "$name: exit status $status, not 0"
	[ "$(wc -l < "$scratch/out")" -eq 1 ] || fail "$name: wrote $(wc -l < "$scratch/out") lines"
	[ ! -s "$scratch/err" ] || fail "$name: wrote to standard error: $(cat "$scratch/err")"
done
exit $failed
