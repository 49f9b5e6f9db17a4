#!/bin/sh
# report_line_errors.sh PROBE...
#
# A probe whose report line cannot be written (a full disk, a closed
# standard output) exits 1 after one line on standard error that names the
# probe and the system's reason; the line written in full exits 0, with
# nothing on standard error. Standard output buffered by line or not at all
# (stdbuf) writes the line before the last flush, which then has nothing
# left to write: the error flag alone tells, and the reason is gone.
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
		line-buffered) stdbuf -oL "$probe" > /dev/full 2> "$scratch/err" ;;
		unbuffered) stdbuf -o0 "$probe" > /dev/full 2> "$scratch/err" ;;
		esac
		status=$?
		[ "$status" -eq 1 ] || fail "$name, standard output $where: exit status $status, not 1"
		[ "$(cat "$scratch/err")" = "$name: cannot write the report line to standard output: $reason" ] ||
			fail "$name, standard output $where: standard error says: $(cat "$scratch/err")"
	done <<'END'
full|No space left on device
closed|Bad file descriptor
line-buffered|an earlier write failed, for a reason no longer known
unbuffered|an earlier write failed, for a reason no longer known
END
	"$probe" > "$scratch/out" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 0 ] || fail "$name: exit status $status, not 0"
	[ "$(wc -l < "$scratch/out")" -eq 1 ] || fail "$name: wrote $(wc -l < "$scratch/out") lines"
	[ ! -s "$scratch/err" ] || fail "$name: wrote to standard error: $(cat "$scratch/err")"
done
exit $failed
