#!/bin/sh
# thermal-textfile.sh [-t SECONDS] FILE.prom
#
# Runs hidthermal and keythermal once and replaces FILE.prom with their
# readings in the Prometheus text format, for node_exporter's textfile
# collector (point its --collector.textfile.directory at FILE's directory).
# The probes are found on PATH, the filter prometheus.awk beside this script,
# and awk is the system's own. Each probe has SECONDS (default 10) to print
# its line; one that takes longer is ended. The text goes first to
# .FILE.prom.PID in the same directory, a name outside the collector's
# *.prom pattern, so that the collector never reads half a file, and is then
# renamed over FILE.prom. When a step fails, the old file is kept, standard
# error names the step (and the probe) and the exit status is 1. Each run
# costs little more than the probes: one awk and one mv beside them, and a
# sleep that times each probe.
set -u
umask 022

usage() {
	echo "usage: thermal-textfile.sh [-t SECONDS] FILE.prom" >&2
	exit 2
}
limit=10
if [ "${1:-}" = -t ]; then
	[ $# -ge 2 ] || usage
	limit=$2
	shift 2
	case $limit in '' | *[!0-9]* | 0*) usage ;; esac
fi
[ $# -eq 1 ] || usage
out=$1
case $out in
*/*) dir=${out%/*} ;;
*) dir=. ;;
esac
case $0 in
*/*) filter=${0%/*}/prometheus.awk ;;
*) filter=prometheus.awk ;;
esac
tmp=${dir:-/}/.${out##*/}.$$

die() {
	echo "thermal-textfile.sh: $*; $out is unchanged" >&2
	exit 1
}

# bounded PROBE: runs PROBE, ending it (SIGKILL, status 137) if it is still
# running after $limit seconds; its output and exit status. A watchdog times
# it with a sleep; ended early, the watchdog ends its sleep and waits for it,
# and is waited for, so that no timer outlives the run. Its output goes
# nowhere, so that the probe's reader is done when the probe is.
bounded() {
	"$1" &
	probe=$!
	(
		ended=
		trap 'ended=1' TERM
		sleep "$limit" &
		sleeper=$!
		trap 'kill "$sleeper" 2> /dev/null; wait "$sleeper"; exit 0' TERM
		[ -z "$ended" ] || { kill "$sleeper" 2> /dev/null; wait "$sleeper"; exit 0; }
		wait "$sleeper" && kill -s KILL "$probe" 2> /dev/null
	) > /dev/null &
	watchdog=$!
	# (The shell's own word on a job it ended, "Killed", is not ours to pass.)
	wait "$probe" 2> /dev/null
	status=$?
	kill "$watchdog" 2> /dev/null
	wait "$watchdog"
	return "$status"
}
# ran PROBE STATUS: dies unless the probe exited 0.
ran() {
	case $2 in
	0) ;;
	137) die "$1 did not finish within $limit s and was ended" ;;
	*) die "$1 failed to run" ;;
	esac
}

[ -d "${dir:-/}" ] || die "the directory ${dir:-/} does not exist"
[ -r "$filter" ] || die "the filter $filter cannot be read"
hid=$(bounded hidthermal)
ran hidthermal $?
smc=$(bounded keythermal)
ran keythermal $?

trap 'rm -f "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
# true, not ":": a redirection that fails on a special builtin ends the shell.
{ true > "$tmp"; } 2> /dev/null || die "no file can be created in ${dir:-/}"
text=$(printf '%s\n%s\n' "$hid" "$smc" | awk -f "$filter") || die "prometheus.awk refused the probes' lines"
{ printf '%s\n' "$text" > "$tmp"; } 2> /dev/null || die "writing $tmp failed"
mv -f "$tmp" "$out" || die "$tmp could not be renamed to $out"
