#!/bin/sh
# thermal-textfile.sh FILE.prom
#
# Runs hidthermal and keythermal once and replaces FILE.prom with their
# readings in the Prometheus text format, for node_exporter's textfile
# collector (point its --collector.textfile.directory at FILE's directory).
# The probes are found on PATH, the filter prometheus.awk beside this script,
# and awk is the system's own. The text goes first to .FILE.prom.PID in the
# same directory, a name outside the collector's *.prom pattern, so that the
# collector never reads half a file, and is then renamed over FILE.prom.
# When a step fails, the old file is kept, standard error names the step and
# the exit status is 1. Each run costs little more than the probes: one awk
# and one mv beside them, nothing else started.
set -u
umask 022

if [ $# -ne 1 ]; then
	echo "usage: thermal-textfile.sh FILE.prom" >&2
	exit 2
fi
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

[ -d "${dir:-/}" ] || die "the directory ${dir:-/} does not exist"
[ -r "$filter" ] || die "the filter $filter cannot be read"
hid=$(hidthermal) || die "hidthermal failed to run"
smc=$(keythermal) || die "keythermal failed to run"

trap 'rm -f "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
# true, not ":": a redirection that fails on a special builtin ends the shell.
{ true > "$tmp"; } 2> /dev/null || die "no file can be created in ${dir:-/}"
printf '%s\n%s\n' "$hid" "$smc" | awk -f "$filter" > "$tmp" ||
	die "prometheus.awk refused the probes' lines"
mv -f "$tmp" "$out" || die "$tmp could not be renamed to $out"
