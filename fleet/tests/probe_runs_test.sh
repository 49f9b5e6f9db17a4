#!/bin/sh
# probe_runs_test.sh BIN_DIR FLEET_DIR UNPACKED_BIN
#
# How thermal-textfile.sh runs the probes, under each shell at hand (sh, and
# dash and bash --posix where installed: a Mac's /bin/sh is bash, Debian's is
# dash). A probe that is missing, exits nonzero, is ended by a signal, hangs
# or prints what the filter refuses is left out: the file holds the other
# probe's readings and a sample that says how it failed, the log says so,
# and the exit status is 3. The time limit ends the probe's whole process
# group, and so does the probe's end, so that a child holding its standard
# output neither keeps the writer waiting nor outlives the run; the writer,
# ended by a signal, ends the probe's group too. The writer starts one timer
# for each probe, and does not wait it out when the probe answers. Every
# line of the log begins with the time (UTC); with -l the log is a file,
# moved aside once past 1 MiB. node_exporter reads a file with a probe left
# out without error.
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) fleet=$2 unpacked_bin=$3
writer=$fleet/thermal-textfile.sh
need curl
stack_program exporter "$unpacked_bin" prometheus-node-exporter node_exporter
# A probe ended by SIGSEGV leaves no core file in the test's directory.
# shellcheck disable=SC3045 # dash, bash and the BSD sh have it
ulimit -c 0

dir=$scratch/textfile
out=$dir/thermal.prom
mkdir "$dir" "$scratch/probes"
leftovers() { find "$dir" -type f ! -name thermal.prom; }

# Each process a stand-in starts records its id in $STRAGGLERS; a child
# that lives out its 30 s leaves $FINISHED. Those still running are ended
# on the way out, whatever the writer did.
export STRAGGLERS="$scratch/stragglers" FINISHED="$scratch/finished" STARTED="$scratch/started" BIN="$bin"
: > "$STRAGGLERS"
: > "$scratch/all-stragglers"
# running FILE: the processes of the ids in FILE still running (a zombie,
# which only waits for its parent to collect it, runs no more).
running() {
	while read -r pid; do
		state=$(ps -o stat= -p "$pid" 2> /dev/null) || continue
		case $state in Z*) ;; *) echo "$pid" ;; esac
	done < "$1"
}
end_stragglers() {
	cat "$STRAGGLERS" >> "$scratch/all-stragglers"
	for pid in $(running "$scratch/all-stragglers"); do kill -s KILL "$pid" 2> /dev/null; done
}
trap 'end_stragglers; cleanup' EXIT
# still_running: the stand-ins' processes of this case that still run, once
# those just sent SIGKILL have had their moment (a second at most) to go.
still_running() {
	i=0
	while [ -n "$(running "$STRAGGLERS")" ] && [ "$i" -lt 10 ]; do
		sleep 0.1
		i=$((i + 1))
	done
	running "$STRAGGLERS"
}
# A stamp of the time: every line of the log begins with one.
stamp='[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z thermal-textfile.sh: '
unstamped() { grep -v "^$stamp" "$1"; }

# stand_in PROBE SCRIPT: PROBE on the writer's PATH is SCRIPT (none: it is
# missing); the other probe is the built one.
stand_in() {
	rm -f "$scratch/probes/hidthermal" "$scratch/probes/keythermal"
	for one in hidthermal keythermal; do
		[ "$one" = "$1" ] || ln -s "$bin/$one" "$scratch/probes/$one"
	done
	if [ -n "$2" ]; then
		printf '#!/bin/sh\n%s\n' "$2" > "$scratch/probes/$1"
		chmod +x "$scratch/probes/$1"
	fi
}
other_of() { case $1 in hidthermal) echo keythermal ;; *) echo hidthermal ;; esac; }

shells=
for shell in sh dash bash; do
	command -v "$shell" > /dev/null 2>&1 && shells="$shells $shell"
done
# under SHELL WORD...: the writer under SHELL (bash in its POSIX mode).
under() {
	case $1 in
	bash) shift && bash --posix "$writer" "$@" ;;
	*) as=$1 && shift && "$as" "$writer" "$@" ;;
	esac
}

# Each fault of one probe, under each shell: the reason and detail of its
# sample, and what the log says (a case without a reason is a run without a
# fault, and says nothing). A probe that hangs is given -t 1; the others a
# minute, so that a loaded machine's slow start is not taken for a hang.
while IFS='|' read -r probe what script reason detail said; do
	other=$(other_of "$probe")
	for shell in $shells; do
		case_="when $probe $what (under $shell)"
		stand_in "$probe" "$script"
		: > "$STRAGGLERS"
		rm -f "$FINISHED"
		echo previous > "$out"
		limit=60
		[ "$reason" != timeout ] || limit=1
		PATH=$scratch/probes:/usr/bin:/bin under "$shell" -t "$limit" "$out" > "$scratch/stdout" 2> "$scratch/err"
		status=$?
		[ ! -s "$scratch/stdout" ] || fail "$case_, it prints: $(cat "$scratch/stdout")"
		[ ! -e "$FINISHED" ] || fail "$case_, the probe's child lived out its time: the writer waited for it"
		[ -z "$(still_running)" ] || fail "$case_, processes of the probe still run: $(still_running)"
		cat "$STRAGGLERS" >> "$scratch/all-stragglers"
		[ -z "$(leftovers)" ] || fail "$case_, files left behind: $(leftovers)"
		grep -q "^thermal_probes_status_info{probe=\"$other\",status=\"[a-z_]*\"} 1\$" "$out" ||
			fail "$case_, the file has not $other's readings: $(cat "$out")"
		grep -q '^thermal_probes_textfile_write_time_seconds [0-9][0-9]*$' "$out" ||
			fail "$case_, the file has no write time: $(cat "$out")"
		[ -z "$(unstamped "$scratch/err")" ] || fail "$case_, lines of the log without the time: $(unstamped "$scratch/err")"
		if [ -z "$reason" ]; then
			[ "$status" -eq 0 ] || fail "$case_, exit status $status, not 0: $(cat "$scratch/err")"
			[ ! -s "$scratch/err" ] || fail "$case_, it says: $(cat "$scratch/err")"
			grep -q "^thermal_probes_status_info{probe=\"$probe\"," "$out" ||
				fail "$case_, the file has not its readings: $(cat "$out")"
			! grep -q '_failure_' "$out" || fail "$case_, the file has a failure: $(cat "$out")"
			continue
		fi
		[ "$status" -eq 3 ] || fail "$case_, exit status $status, not 3: $(cat "$scratch/err")"
		grep -F -- "$said" "$scratch/err" | grep -qF "; its readings are left out of $out" ||
			fail "$case_, it says: $(cat "$scratch/err")"
		sample="thermal_probes_run_failure_info{probe=\"$probe\",reason=\"$reason\"${detail:+,detail=\"$detail\"}} 1"
		[ "$(grep '_failure_info{' "$out")" = "$sample" ] ||
			fail "$case_, the failure is not $sample: $(grep '_failure_info{' "$out")"
		grep -v '^thermal_probes_run_failure_info{' "$out" | grep "probe=\"$probe\"" > "$scratch/readings"
		[ ! -s "$scratch/readings" ] || fail "$case_, the file has samples of it: $(cat "$scratch/readings")"
	done
done <<'END'
keythermal|crashes|kill -SEGV $$|signal|SIGSEGV|keythermal was ended by SIGSEGV
hidthermal|is missing||not_found||hidthermal is not on the PATH
hidthermal|exits nonzero|echo '{"status":"iokit_unavailable"}'; exit 3|exit|3|hidthermal exited with status 3
keythermal|prints text|echo no sensors|output||keythermal printed no line that prometheus.awk accepts (prometheus.awk: line 1: not a JSON object of the probes: no sensors)
hidthermal|prints a line of neither probe|echo '{"temperature":50}'|output||hidthermal printed no line that prometheus.awk accepts (prometheus.awk: line 1: not a line of hidthermal, keythermal or the textfile writer: {"temperature":50})
keythermal|prints nothing|true|output||keythermal printed no line that prometheus.awk accepts (it printed nothing)
hidthermal|hangs|echo $$ >> "$STRAGGLERS"; exec sleep 30|timeout|1s|hidthermal did not finish within 1 s and was ended
keythermal|hangs, its child holding its output|sh -c 'sleep 30 & echo $! >> "$STRAGGLERS"; wait; : > "$FINISHED"' & echo $! >> "$STRAGGLERS"; echo $$ >> "$STRAGGLERS"; exec sleep 30|timeout|1s|keythermal did not finish within 1 s and was ended
hidthermal|answers, its child holding its output|"$BIN/hidthermal"; sh -c 'sleep 30 & echo $! >> "$STRAGGLERS"; wait; : > "$FINISHED"' & echo $! >> "$STRAGGLERS"||||
END

# A watchdog slow to reach its setsid (a loaded machine; here a setsid on
# the PATH that first counts a while, in the shell, starting no process) is
# ended all the same when a quick probe is done: the probe's crash is not
# taken for a hang. Where the shell has no job control (dash), the writer
# makes its groups with setsid.
if command -v dash > /dev/null 2>&1 && real_setsid=$(command -v setsid); then
	stand_in keythermal 'kill -SEGV $$'
	printf '#!/bin/sh\n[ "$1" != sh ] || { i=0; while [ "$i" -lt 100000 ]; do i=$((i + 1)); done; }\nexec "%s" "$@"\n' \
		"$real_setsid" > "$scratch/probes/setsid"
	chmod +x "$scratch/probes/setsid"
	PATH=$scratch/probes:/usr/bin:/bin dash "$writer" -t 30 "$out" 2> "$scratch/err"
	sample='thermal_probes_run_failure_info{probe="keythermal",reason="signal",detail="SIGSEGV"} 1'
	[ "$(grep '_failure_info{' "$out")" = "$sample" ] ||
		fail "with a watchdog slow to start, keythermal's crash is taken for: $(grep '_failure_info{' "$out") ($(cat "$scratch/err"))"
	rm "$scratch/probes/setsid"
fi

# What a probe prints on standard error is in the log, its lines stamped.
# A line in which the probe names itself, as the probes' own messages do,
# is not given its name twice.
stand_in keythermal 'echo "first word" >&2; echo "keythermal: second word" >&2; exec "$BIN/keythermal"'
PATH=$scratch/probes:/usr/bin:/bin sh "$writer" "$out" 2> "$scratch/err" ||
	fail "with a probe that says something, the writer fails: $(cat "$scratch/err")"
printf 'keythermal: first word\nkeythermal: second word\n' > "$scratch/said"
sed "s/^$stamp//" "$scratch/err" | cmp -s - "$scratch/said" && [ -z "$(unstamped "$scratch/err")" ] ||
	fail "what keythermal said is not in the log, stamped: $(cat "$scratch/err")"

# The writer ended by a signal, while a probe (and its child) runs: it ends
# the probe's group, and keeps the old file.
for shell in $shells; do
	stand_in hidthermal 'sleep 30 & echo $! >> "$STRAGGLERS"; echo $$ >> "$STRAGGLERS"; : > "$STARTED"; wait'
	: > "$STRAGGLERS"
	rm -f "$STARTED"
	echo previous > "$out"
	case $shell in bash) as="bash --posix" ;; *) as=$shell ;; esac
	# shellcheck disable=SC2086 # the shell and its option
	PATH=$scratch/probes:/usr/bin:/bin $as "$writer" -t 60 "$out" 2> "$scratch/err" &
	running_writer=$!
	pids="$pids $running_writer"
	i=0
	while [ ! -e "$STARTED" ] && [ "$i" -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
	[ -e "$STARTED" ] || fail "under $shell, the writer did not start hidthermal"
	kill -s TERM "$running_writer"
	wait "$running_writer"
	status=$?
	[ "$status" -eq 1 ] || fail "the writer (under $shell), sent SIGTERM, exits $status, not 1"
	[ -z "$(still_running)" ] || fail "the writer (under $shell), sent SIGTERM, leaves the probe running: $(still_running)"
	cat "$STRAGGLERS" >> "$scratch/all-stragglers"
	[ "$(cat "$out")" = previous ] || fail "the writer (under $shell), sent SIGTERM, did not keep the old file"
	[ -z "$(leftovers)" ] || fail "the writer (under $shell), sent SIGTERM, leaves files behind: $(leftovers)"
done

# The watchdog's timer (a sleep on the PATH, which records its id, and
# leaves a mark if it runs out) does not run out when the probes answer: a
# limit of a minute is not waited out.
printf '#!/bin/sh\necho $$ >> "%s/timers"\n"%s" "$@" && : > "%s/ran-out"\n' \
	"$scratch" "$(command -v sleep)" "$scratch" > "$scratch/probes/sleep"
chmod +x "$scratch/probes/sleep"
: > "$scratch/timers"
# This hidthermal answers once its timer runs (or after 10 s).
stand_in hidthermal "$(printf 'i=0\nwhile [ ! -s "%s" ] && [ "$i" -lt 200 ]; do "%s" 0.05; i=$((i + 1)); done\nexec "%s/hidthermal"' \
	"$scratch/timers" "$(command -v sleep)" "$bin")"
PATH=$scratch/probes:/usr/bin:/bin sh "$writer" -t 60 "$out" 2> "$scratch/err" ||
	fail "with -t 60 and probes that answer, it fails: $(cat "$scratch/err")"
cat "$scratch/timers" >> "$scratch/all-stragglers"
[ -s "$scratch/timers" ] || fail "the writer did not time hidthermal"
[ ! -e "$scratch/ran-out" ] || fail "the writer waited out a timer of its limit with probes that answered"
rm "$scratch/probes/sleep"

# -l LOG: the lines go to LOG, stamped, and none to standard error; past
# 1 MiB, LOG is first moved to LOG.0, over the one before.
log=$scratch/thermal.log
stand_in keythermal 'kill -SEGV $$'
said="keythermal was ended by SIGSEGV; its readings are left out of $out"
for _ in 1 2; do
	PATH=$scratch/probes:/usr/bin:/bin sh "$writer" -l "$log" "$out" 2> "$scratch/err"
	[ $? -eq 3 ] || fail "with -l and a probe that crashes, exit status is not 3"
	[ ! -s "$scratch/err" ] || fail "with -l, it writes to standard error: $(cat "$scratch/err")"
done
[ "$(grep -c "^$stamp$said\$" "$log")" -eq 2 ] && [ "$(wc -l < "$log")" -eq 2 ] ||
	fail "with -l, two runs do not append their stamped lines to the log: $(cat "$log")"
echo "the generation before" > "$log.0"
awk 'BEGIN { for (i = 0; i < 16385; i++) printf "%063d\n", i }' > "$log"
cp "$log" "$scratch/full-log"
PATH=$scratch/probes:/usr/bin:/bin sh "$writer" -l "$log" "$out" 2> /dev/null
cmp -s "$log.0" "$scratch/full-log" || fail "a log past 1 MiB was not moved to $log.0"
[ "$(grep -c "^$stamp$said\$" "$log")" -eq 1 ] && [ "$(wc -l < "$log")" -eq 1 ] ||
	fail "after the log was moved, it does not hold the new line alone: $(head -c 300 "$log")"
# Exactly 1 MiB is not past it.
head -c 1048576 "$scratch/full-log" > "$log"
PATH=$scratch/probes:/usr/bin:/bin sh "$writer" -l "$log" "$out" 2> /dev/null
[ "$(wc -l < "$log")" -eq 16385 ] || fail "a log of 1 MiB was moved or cut: $(wc -l < "$log") lines"

# node_exporter reads the file with a probe left out, the failure and the
# write time among its samples, without error.
exporter_of() {
	exec "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
		--collector.textfile --collector.textfile.directory="$dir" --web.disable-exporter-metrics
}
PATH=$scratch/probes:/usr/bin:/bin sh "$writer" "$out" 2> /dev/null
serve node_exporter "$scratch/exporter.log" metrics exporter_of
curl -fsS --max-time 5 "http://127.0.0.1:$port/metrics" > "$scratch/metrics" || fail "node_exporter did not answer"
grep -qx 'node_textfile_scrape_error 0' "$scratch/metrics" ||
	fail "node_exporter fails to read the file: $(grep textfile "$scratch/metrics")"
for series in 'thermal_probes_run_failure_info{detail="SIGSEGV",probe="keythermal",reason="signal"} 1' \
	'thermal_probes_status_info{probe="hidthermal",status="[a-z_]*"} 1' \
	'thermal_probes_textfile_write_time_seconds [0-9.e+]*'; do
	grep -qx "$series" "$scratch/metrics" || fail "node_exporter does not serve $series: $(grep '^thermal' "$scratch/metrics")"
done
finish
