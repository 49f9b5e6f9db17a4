#!/bin/sh
# output_errors.sh THERMALCAPTURE LARGE_PROFILE
#
# thermalcapture says so, with the system's reason, on standard error and in
# its exit status, when standard output cannot be written (full or closed),
# whether the profile fits in one buffer or not, and when the usage asked for
# cannot be written; it refuses an argument, writing nothing, but -h and
# --help, which print the usage.
set -u
capture=$1 large=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for profile in "" "$large"; do
	THERMAL_SIM_PROFILE=$profile "$capture" > /dev/full 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "to /dev/full (profile '$profile'): exit status $status, not 1"
	grep -qx 'thermalcapture: cannot write the profile to standard output: No space left on device' "$scratch/err" ||
		fail "to /dev/full (profile '$profile'): standard error says: $(cat "$scratch/err")"
done

"$capture" >&- 2> "$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "to a closed standard output: exit status $status, not 1"
[ -s "$scratch/err" ] || fail "to a closed standard output: nothing on standard error"

# With a trace asked for too, the trace file does not stand in for the
# closed standard output: the profile goes nowhere, and the trace ends with
# the live count.
THERMAL_SIM_TRACE=$scratch/trace "$capture" >&- 2> "$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "to a closed standard output, traced: exit status $status, not 1"
grep -q '^thermalcapture: cannot write the profile to standard output: ' "$scratch/err" ||
	fail "to a closed standard output, traced: standard error says: $(cat "$scratch/err")"
! grep -q '^hid product=' "$scratch/trace" ||
	fail "to a closed standard output, traced: the profile is in the trace"
[ "$(tail -n 1 "$scratch/trace")" = "live 0" ] ||
	fail "to a closed standard output, traced: the trace ends with $(tail -n 1 "$scratch/trace")"

"$capture" my-mac.profile > "$scratch/out" 2> "$scratch/err"
status=$?
[ "$status" -eq 2 ] || fail "with an argument: exit status $status, not 2"
[ ! -s "$scratch/out" ] || fail "with an argument: wrote to standard output"
grep -qx 'thermalcapture: unexpected argument "my-mac.profile"' "$scratch/err" ||
	fail "with an argument: standard error does not name it: $(cat "$scratch/err")"
grep -q '^usage: thermalcapture > FILE$' "$scratch/err" ||
	fail "with an argument: standard error says: $(cat "$scratch/err")"

# Any other argument is refused alike, named, with the whole usage; -h and
# --help alone print it on standard output.
usage='usage: thermalcapture > FILE
Writes this machine'"'"'s temperature sensors and keys as a machine profile.'

for case in -x:-x --helpx:--helpx -help:-help "-h -h:-h" "--help my-mac.profile:my-mac.profile" ":"; do
	arguments=${case%:*} bad=${case##*:}
	# shellcheck disable=SC2086 # the words are the arguments
	if [ -n "$arguments" ]; then set -- $arguments; else set -- ""; fi
	"$capture" "$@" > "$scratch/out" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 2 ] || fail "with '$arguments': exit status $status, not 2"
	[ ! -s "$scratch/out" ] || fail "with '$arguments': wrote to standard output"
	[ "$(cat "$scratch/err")" = "thermalcapture: unexpected argument \"$bad\"
$usage" ] ||
		fail "with '$arguments': standard error says: $(cat "$scratch/err")"
done

for option in -h --help; do
	"$capture" "$option" > "$scratch/out" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 0 ] || fail "with $option: exit status $status, not 0"
	[ "$(cat "$scratch/out")" = "$usage" ] ||
		fail "with $option: standard output says: $(cat "$scratch/out")"
	[ ! -s "$scratch/err" ] || fail "with $option: wrote to standard error: $(cat "$scratch/err")"

	"$capture" "$option" > /dev/full 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "with $option to /dev/full: exit status $status, not 1"
	grep -qx 'thermalcapture: cannot write the usage to standard output: No space left on device' "$scratch/err" ||
		fail "with $option to /dev/full: standard error says: $(cat "$scratch/err")"
done

"$capture" > "$scratch/out" 2> "$scratch/err" || fail "a plain run failed: $(cat "$scratch/err")"
[ ! -s "$scratch/err" ] || fail "a plain run wrote to standard error: $(cat "$scratch/err")"
grep -q '^hid product=' "$scratch/out" || fail "a plain run wrote no hid line"
exit $failed
