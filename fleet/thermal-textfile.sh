#!/bin/sh
# thermal-textfile.sh [-t SECONDS] [-l LOG] FILE.prom
#
# Runs hidthermal and keythermal once and replaces FILE.prom with their
# readings in the Prometheus text format, for node_exporter's textfile
# collector (point its --collector.textfile.directory at FILE's directory).
# The probes are found on PATH, the filter prometheus.awk beside this script,
# and awk is the system's own.
#
# Each probe runs in a process group of its own and has SECONDS (default 10)
# to finish: then its whole group is ended, whatever it started too, and once
# it is done anything it left running is ended as well. A probe that fails
# (not found, a nonzero exit status, a signal, the time limit, a line the
# filter refuses) is left out, and the file says how, with the readings of
# the other: the writer's own lines, which prometheus.awk turns into
# thermal_probes_run_failure_info and thermal_probes_textfile_write_time_seconds.
#
# The text goes first to .FILE.prom.PID in the same directory, a name outside
# the collector's *.prom pattern, so that the collector never reads half a
# file, and is then renamed over FILE.prom. The probes' output waits in files
# of that name with a suffix, so that a child of a probe that holds its
# standard output keeps nobody waiting.
#
# Each line of the log begins with the time (UTC). The log is standard error,
# or with -l, LOG, appended to, which once past 1 MiB is first moved to
# LOG.0 (over the one before): at most 2 MiB of it are kept.
#
# Exit status: 0 when the file holds both probes' readings; 3 when it was
# written without those of a probe that failed; 1 when a step of the writer
# failed, and the old file is kept; 2 for a usage error.
set -u
umask 022

usage() {
	echo "usage: thermal-textfile.sh [-t SECONDS] [-l LOG] FILE.prom" >&2
	exit 2
}
limit=10
log=
while [ $# -ge 2 ]; do
	case $1 in
	-t) limit=$2 ;;
	-l) log=$2 ;;
	*) break ;;
	esac
	shift 2
done
case $limit in '' | *[!0-9]* | 0*) usage ;; esac
[ $# -eq 1 ] || usage
case $1 in -*) usage ;; esac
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

# say MESSAGE: a line of the log.
say() {
	line="$(date -u +%Y-%m-%dT%H:%M:%SZ) thermal-textfile.sh: $*"
	if [ -n "$log" ]; then
		if [ -f "$log" ] && [ "$(wc -c < "$log")" -gt 1048576 ]; then
			mv -f "$log" "$log.0" 2> /dev/null
		fi
		{ printf '%s\n' "$line" >> "$log"; } 2> /dev/null && return
	fi
	printf '%s\n' "$line" >&2
}
die() {
	say "$*; $out is unchanged"
	exit 1
}

# Job control gives each background job a process group of its own. dash
# grants it only on a terminal; without one, setsid(1) makes the group.
set -m 2> /dev/null
case $- in
*m*) grouped= ;;
*)
	command -v setsid > /dev/null 2>&1 ||
		die "this shell has no job control and there is no setsid to run the probes in groups of their own"
	grouped=setsid
	;;
esac

# The groups still running (on every way out, they are ended).
probe_pid=
watchdog=
# The watchdog is ended by its id too: under load it may not have reached
# its setsid yet when a quick probe is done, and then has no group to end,
# but would live out its limit and take the probe for a hung one. (It is
# not yet waited for, so its id is still its own.)
end_groups() {
	[ -z "$probe_pid" ] || kill -s KILL -- "-$probe_pid" 2> /dev/null
	if [ -n "$watchdog" ]; then
		kill -s KILL "$watchdog" 2> /dev/null
		kill -s KILL -- "-$watchdog" 2> /dev/null
	fi
}
# (The shell's own word on a job that a signal ended, "Killed" or
# "Segmentation fault", is not ours to pass: each wait is silenced.)
quietly_wait() {
	{ wait "$1"; } 2> /dev/null
}

# run PROBE: runs PROBE, its output in $tmp.PROBE and its messages in
# $tmp.PROBE.err, and sets failure to how it failed ("REASON DETAIL"), or to
# nothing. The watchdog, a group of its own, ends the probe's group after
# $limit seconds, first leaving $tmp.PROBE.late to say so; once the probe is
# done, what is left of either group is ended.
run() {
	failure=
	if ! command -v "$1" > /dev/null 2>&1; then
		failure=not_found
		return
	fi
	$grouped "$1" < /dev/null > "$tmp.$1" 2> "$tmp.$1.err" &
	probe_pid=$!
	# shellcheck disable=SC2016 # the inner shell's arguments
	$grouped sh -c 'sleep "$1"; : > "$2"; kill -s KILL -- "-$3"' sh \
		"$limit" "$tmp.$1.late" "$probe_pid" < /dev/null > /dev/null 2>&1 &
	watchdog=$!
	quietly_wait "$probe_pid"
	status=$?
	end_groups
	quietly_wait "$watchdog"
	probe_pid=
	watchdog=
	if [ "$status" -eq 0 ]; then
		return
	elif [ -e "$tmp.$1.late" ]; then
		failure="timeout ${limit}s"
	elif [ "$status" -gt 128 ] && signal=$(kill -l "$status" 2> /dev/null); then
		failure="signal SIG${signal#SIG}"
	else
		failure="exit $status"
	fi
}

# left_out PROBE REASON [DETAIL [WHY]]: says how PROBE failed, and adds the
# writer's line of it to $report.
left_out() {
	case $2 in
	not_found) why="$1 is not on the PATH ($PATH)" ;;
	exit) why="$1 exited with status $3" ;;
	signal) why="$1 was ended by $3" ;;
	timeout) why="$1 did not finish within $limit s and was ended" ;;
	output) why="$1 printed no line that prometheus.awk accepts ($4)" ;;
	esac
	say "$why; its readings are left out of $out"
	report="$report{\"probe\":\"$1\",\"failure\":\"$2\",\"detail\":\"${3:-}\"}
"
}

[ -d "${dir:-/}" ] || die "the directory ${dir:-/} does not exist"
[ -r "$filter" ] || die "the filter $filter cannot be read"
trap 'end_groups; rm -f "$tmp" "$tmp".*' EXIT
trap 'exit 1' HUP INT TERM
# true, not ":": a redirection that fails on a special builtin ends the shell.
{ true > "$tmp"; } 2> /dev/null || die "no file can be created in ${dir:-/}"
# A byte first: where none can be written (a full disk), the probes' output
# could not be kept either, and no probe is to blame.
{ echo > "$tmp"; } 2> /dev/null || die "writing $tmp failed"

report=
ran=
for probe in hidthermal keythermal; do
	run "$probe"
	if [ -s "$tmp.$probe.err" ]; then
		# A probe names itself in its own messages; others get its name.
		while IFS= read -r said; do
			case $said in
			"$probe: "*) say "$said" ;;
			*) say "$probe: $said" ;;
			esac
		done < "$tmp.$probe.err"
	fi
	if [ -n "$failure" ]; then
		# shellcheck disable=SC2086 # REASON and DETAIL, as two words
		left_out "$probe" $failure
	elif [ ! -s "$tmp.$probe" ]; then
		left_out "$probe" output "" "it printed nothing"
	else
		ran="$ran $probe"
	fi
done
report="$report{\"write_time\":$(date +%s)}
"

# filtered PROBE...: the text of the writer's lines ($report, as it is now)
# and those of the PROBEs.
filtered() {
	for probe; do set -- "$@" "$tmp.$probe" && shift; done
	{ printf '%s' "$report" > "$tmp.report"; } 2> "$tmp.why" &&
		awk -f "$filter" "$tmp.report" "$@" 2> "$tmp.why"
}
# shellcheck disable=SC2086 # the names of the probes that ran
if ! text=$(filtered $ran); then
	# Whose line was refused: each is tried alone, and left out.
	kept=
	for probe in $ran; do
		if awk -f "$filter" "$tmp.$probe" > /dev/null 2> "$tmp.why"; then
			kept="$kept $probe"
		else
			left_out "$probe" output "" "$(cat "$tmp.why")"
		fi
	done
	# shellcheck disable=SC2086
	text=$(filtered $kept) || die "prometheus.awk refused the writer's lines: $(cat "$tmp.why")"
	ran=$kept
fi
{ printf '%s\n' "$text" > "$tmp"; } 2> /dev/null || die "writing $tmp failed"
mv -f "$tmp" "$out" || die "$tmp could not be renamed to $out"
[ "$ran" = " hidthermal keythermal" ] || exit 3
