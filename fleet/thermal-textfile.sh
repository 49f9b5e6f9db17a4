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
# one-second sleep that times each probe.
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
# running after $limit seconds; its output and exit status. The watchdog
# counts the seconds one sleep at a time. It is ended with SIGKILL, which no
# shell can hold up, once the probe is done; its last sleep, which holds
# nothing open, runs out within the second.
bounded() {
	"$1" &
	probe=$!
	(
		i=0
		while [ "$i" -lt "$limit" ]; do
			sleep 1
			i=$((i + 1))
		done
		kill -s KILL "$probe"
	) < /dev/null > /dev/null 2>&1 &
	watchdog=$!
	# (The shell's own word on a job it ended, "Killed", is not ours to pass.)
	wait "$probe" 2> /dev/null
	status=$?
	kill -s KILL "$watchdog" 2> /dev/null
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
