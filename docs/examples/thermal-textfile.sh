#!/bin/sh
# thermal-textfile.sh FILE.prom
#
# Runs hidthermal and keythermal once and replaces FILE.prom with their
# readings in the Prometheus text format, for node_exporter's textfile
# collector (point its --collector.textfile.directory at FILE's directory).
# The probes and jq are found on PATH, and the filter prometheus.jq beside
# this script. The file is written under a temporary name in the same
# directory and then renamed, so the collector never reads half a file; when
# anything fails, the old file is kept, the reason goes to standard error and
# the exit status is 1. node_exporter's node_textfile_mtime_seconds then
# shows how old the readings are.
set -eu

if [ $# -ne 1 ]; then
	echo "usage: thermal-textfile.sh FILE.prom" >&2
	exit 2
fi
out=$1
filter=$(dirname "$0")/prometheus.jq
tmp=$out.$$.tmp

hid=$(hidthermal) || { echo "thermal-textfile.sh: hidthermal failed to run" >&2; exit 1; }
smc=$(keythermal) || { echo "thermal-textfile.sh: keythermal failed to run" >&2; exit 1; }

trap 'rm -f "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
printf '%s\n%s\n' "$hid" "$smc" | jq -rs -f "$filter" > "$tmp" ||
	{ echo "thermal-textfile.sh: $filter failed; $out is unchanged" >&2; exit 1; }
chmod 644 "$tmp"
mv -f "$tmp" "$out"
