#!/bin/sh
# thermal-log.sh [SECONDS [ROUNDS]]
#
# Runs hidthermal and keythermal every SECONDS seconds (default 10), ROUNDS
# times (default 0: until interrupted), and writes each probe's line to
# standard output as JSON Lines, stamped with the UTC time and the probe:
#
#   {"time":"2026-12-15T06:00:00Z","probe":"keythermal","status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}
#
# The probe's own members follow unchanged. The probes are found on PATH.
# A probe that cannot be run, or prints anything but one JSON object on one
# line, is reported on standard error and left out of that round; the exit
# status is then 1 once the rounds are done.
#
#   thermal-log.sh 5 >> thermal.jsonl
#   jq -c 'select(.status != "ok")' thermal.jsonl
set -u

usage() {
	echo "usage: thermal-log.sh [SECONDS [ROUNDS]]" >&2
	exit 2
}
is_count() {
	case $1 in '' | *[!0-9]*) return 1 ;; esac
}

[ $# -le 2 ] || usage
interval=${1:-10}
rounds=${2:-0}
is_count "$interval" && is_count "$rounds" || usage

nl='
'
status=0
round=0
# Ended by a signal, it ends its sleep too, which would otherwise outlive it.
sleeper=
stop() {
	[ -z "$sleeper" ] || kill "$sleeper" 2> /dev/null
	exit "$1"
}
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM
while :; do
	for probe in hidthermal keythermal; do
		time=$(date -u +%Y-%m-%dT%H:%M:%SZ)
		if ! command -v "$probe" > /dev/null 2>&1; then
			echo "thermal-log.sh: $probe is not on PATH" >&2
			status=1
			continue
		fi
		if ! line=$("$probe"); then
			echo "thermal-log.sh: $probe failed to run" >&2
			status=1
			continue
		fi
		case $line in
		*"$nl"*) ;;
		'{"'*'}')
			printf '{"time":"%s","probe":"%s",%s\n' "$time" "$probe" "${line#\{}"
			continue ;;
		esac
		echo "thermal-log.sh: $probe printed no single JSON object: $line" >&2
		status=1
	done
	round=$((round + 1))
	[ "$rounds" -eq 0 ] || [ "$round" -lt "$rounds" ] || break
	sleep "$interval" &
	sleeper=$!
	wait "$sleeper"
	sleeper=
done
exit "$status"
