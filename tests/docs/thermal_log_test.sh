#!/bin/sh
# thermal_log_test.sh BIN_DIR EXAMPLES_DIR
#
# thermal-log.sh writes one JSON Lines record per probe and round: the UTC
# time and the probe's name, then the probe's own line unchanged. A probe that
# cannot be run or prints anything but one JSON object is left out with a
# message and exit status 1; bad arguments are refused.
set -u
. "$(dirname "$0")/../support/lib.sh"
bin=$(cd "$1" && pwd) examples=$2
logger=$examples/thermal-log.sh
need jq

# Wrappers that run the built probes and keep a copy of each line printed.
mkdir "$scratch/probes"
for probe in hidthermal keythermal; do
	printf '#!/bin/sh\n"%s/%s" | tee -a "%s/%s.printed"\n' "$bin" "$probe" "$scratch" "$probe" \
		> "$scratch/probes/$probe"
	chmod +x "$scratch/probes/$probe"
done

start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
start_s=$(date +%s)
PATH=$scratch/probes:$PATH sh "$logger" 2 2 > "$scratch/log" 2> "$scratch/err" ||
	fail "thermal-log.sh 2 2 exited $? ($(cat "$scratch/err"))"
elapsed=$(($(date +%s) - start_s))
end=$(date -u +%Y-%m-%dT%H:%M:%SZ)
[ ! -s "$scratch/err" ] || fail "thermal-log.sh wrote to stderr: $(cat "$scratch/err")"
[ "$elapsed" -ge 2 ] || fail "two rounds 2 seconds apart took $elapsed s"
[ "$(wc -l < "$scratch/log")" -eq 4 ] || fail "two rounds gave $(wc -l < "$scratch/log") lines, not 4"

n=0
while IFS= read -r record; do
	n=$((n + 1))
	case $n in 1 | 3) probe=hidthermal ;; *) probe=keythermal ;; esac
	round=$(((n + 1) / 2))
	printf '%s\n' "$record" | jq -e 'type == "object"' > /dev/null 2>&1 ||
		fail "record $n is not a JSON object: $record"
	time=$(printf '%s\n' "$record" | sed -n 's/^{"time":"\([^"]*\)",.*/\1/p')
	printf '%s\n' "$time" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$' ||
		fail "record $n has no UTC time first: $record"
	awk -v s="$start" -v t="$time" -v e="$end" 'BEGIN { exit !(s <= t && t <= e) }' ||
		fail "record $n has time $time, outside the run ($start to $end)"
	printed=$(sed -n "${round}p" "$scratch/$probe.printed")
	want="{\"time\":\"$time\",\"probe\":\"$probe\",${printed#\{}"
	[ "$record" = "$want" ] || fail "record $n is not $probe's line $printed: $record"
done < "$scratch/log"

# Faulty probes: hidthermal is replaced, keythermal still runs.
mkdir "$scratch/fake"
ln -s "$bin/keythermal" "$scratch/fake/keythermal"
while IFS='|' read -r what script; do
	rm -f "$scratch/fake/hidthermal"
	if [ -n "$script" ]; then
		printf '#!/bin/sh\n%s\n' "$script" > "$scratch/fake/hidthermal"
		chmod +x "$scratch/fake/hidthermal"
	fi
	PATH=$scratch/fake:/usr/bin:/bin sh "$logger" 0 2 > "$scratch/log" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "when hidthermal $what, exit status $status, not 1"
	grep -q hidthermal "$scratch/err" || fail "when hidthermal $what, no message names it"
	grep -q '"probe":"hidthermal"' "$scratch/log" && fail "when hidthermal $what, it was logged"
	[ "$(grep -c '"probe":"keythermal"' "$scratch/log")" -eq 2 ] ||
		fail "when hidthermal $what, keythermal was not logged twice"
done <<'END'
is missing|
prints nothing|true
prints two lines|printf '{"status":"ok"}\n{"status":"ok"}\n'
prints text|echo no sensors
prints an empty object|echo '{}'
exits nonzero|echo '{"status":"ok","gpu_smc_c":50.00,"gpu_sensor_count":1}'; exit 3
END

# A missing probe is said once, by the logger, not also by the shell.
rm -f "$scratch/fake/hidthermal"
PATH=$scratch/fake:/usr/bin:/bin sh "$logger" 0 1 > /dev/null 2> "$scratch/err"
[ "$(cat "$scratch/err")" = "thermal-log.sh: hidthermal is not on PATH" ] ||
	fail "a missing hidthermal is reported as: $(cat "$scratch/err")"

# Stopped by a signal between rounds, the logger leaves no sleep behind: a
# sleep on PATH that says which process it is. (Not SIGINT: a job started
# with & by a script ignores it, and so cannot trap it.)
mkdir "$scratch/sleeps"
printf '#!/bin/sh\necho $$ > "%s/sleeper"\nexec /bin/sleep "$@"\n' "$scratch" > "$scratch/sleeps/sleep"
chmod +x "$scratch/sleeps/sleep"
for signal in TERM HUP; do
	rm -f "$scratch/sleeper"
	PATH=$scratch/sleeps:$scratch/probes:$PATH sh "$logger" 600 > /dev/null 2>&1 &
	logger_pid=$!
	i=0
	while [ ! -s "$scratch/sleeper" ] && [ "$i" -lt 600 ]; do
		sleep 0.1
		i=$((i + 1))
	done
	sleeper=$(cat "$scratch/sleeper" 2> /dev/null)
	[ -n "$sleeper" ] || { fail "thermal-log.sh never slept"; kill "$logger_pid"; continue; }
	kill -s "$signal" "$logger_pid"
	wait "$logger_pid"
	i=0
	while kill -0 "$sleeper" 2> /dev/null && [ "$i" -lt 100 ]; do
		sleep 0.1
		i=$((i + 1))
	done
	if kill -0 "$sleeper" 2> /dev/null; then
		fail "thermal-log.sh stopped by $signal left its sleep running"
		kill "$sleeper"
	fi
done

for args in x "1 x" "1 2 3" -1 "1.5"; do
	# shellcheck disable=SC2086 # the arguments are split on purpose
	sh "$logger" $args > "$scratch/log" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 2 ] || fail "thermal-log.sh $args: exit status $status, not 2"
	[ ! -s "$scratch/log" ] || fail "thermal-log.sh $args wrote a record"
	grep -q usage "$scratch/err" || fail "thermal-log.sh $args gave no usage message"
done
finish
