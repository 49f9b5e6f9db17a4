# Helpers for the shell tests of this folder, sourced by each of them.
# A test calls fail for each fault it finds and ends with finish.

failures=0
fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}
finish() {
	if [ "$failures" -ne 0 ]; then
		echo "$failures check(s) failed" >&2
		exit 1
	fi
	echo "all checks passed"
}
need() {
	for tool in "$@"; do
		command -v "$tool" >/dev/null 2>&1 ||
			{ echo "FAIL: $tool is not installed (tools/install-deps test installs it)" >&2; exit 1; }
	done
}

# lint_page PAGE: every message of mandoc's lint at style level or worse is
# a fault, except the look-ups of referenced pages, which depend on the
# pages installed on this machine.
lint_page() {
	mandoc -T lint -W style "$1" > "$scratch/lint" 2>&1
	grep -v -e 'referenced manual not found' -e 'mandoc.db' "$scratch/lint" > "$scratch/faults"
	if [ -s "$scratch/faults" ]; then
		fail "mandoc -T lint finds faults in $1:"
		cat "$scratch/faults" >&2
	fi
}

# A scratch directory, removed on exit with the servers started (cleanup,
# below).
scratch=$(mktemp -d "${TMPDIR:-/tmp}/thermal-docs.XXXXXX")
# $plain: a directory like the scratch one whose path has no blank, for the
# few things that cannot have one: a Homebrew prefix (Homebrew's own never
# has one: its shell_output hands the command to a shell, and BREW_PLACES
# lists prefixes separated by blanks) and the make that CMake's Makefile
# generator runs (it writes $(MAKE) unquoted). It is the scratch directory
# unless TMPDIR holds a blank.
case $scratch in
*[[:space:]]*) plain=$(mktemp -d /tmp/thermal-docs.XXXXXX) ;;
*) plain=$scratch ;;
esac
# What the tools of a test leave in TMPDIR (promtool's test_storage folders
# of an interrupted run, a temporary directory never removed) lands in the
# scratch directory, which goes on every way out. Its path has a blank
# wherever the user's TMPDIR has one.
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# The report lines of every status token, with fixed values where a
# temperature is read: the fixed inputs of the example tests.
HID_SAMPLES='{"gpu_core_c":52.50,"gpu_hotspot_c":60.00,"soc_c":41.25,"gpu_sensors":3,"soc_sensors":2,"status":"ok"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":-0.00,"gpu_sensors":0,"soc_sensors":1,"status":"ok"}
{"gpu_core_c":null,"gpu_hotspot_c":115.00,"soc_c":null,"gpu_sensors":1,"soc_sensors":0,"status":"ok"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"iokit_unavailable"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"iohid_symbols_unavailable"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"iohid_client_unavailable"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"matching_failed"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"sensors_unavailable"}
{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"no_readable_gpu_or_soc_sensor"}'
SMC_SAMPLES='{"status":"ok","gpu_smc_c":55.25,"gpu_sensor_count":3}
{"status":"ok","gpu_smc_c":10.00,"gpu_sensor_count":46}
{"status":"apple_smc_unavailable","gpu_smc_c":null,"gpu_sensor_count":0}
{"status":"apple_smc_access_unavailable","gpu_smc_c":null,"gpu_sensor_count":0}
{"status":"gpu_smc_not_exposed","gpu_smc_c":null,"gpu_sensor_count":0}'

# tokens hid|smc FILE: the status tokens of that program, as the output
# checker ($check_output) accepts them, into FILE, one per line, sorted.
tokens() {
	"$check_output" --tokens "$1" > "$2.unsorted" || fail "check_output --tokens $1 failed"
	sort "$2.unsorted" > "$2"
	[ -s "$2" ] || fail "check_output lists no status token for $1"
}

# The awks to run prometheus.awk under: the system's, and the BWK awk of a
# Mac's base system where it is installed as original-awk.
awks=awk
! command -v original-awk > /dev/null 2>&1 || awks="$awks original-awk"

# Servers a test starts, each stopped on every way out.
pids=
cleanup() {
	for pid in $pids; do kill "$pid" 2>/dev/null; done
	for pid in $pids; do wait "$pid" 2>/dev/null; done
	rm -rf "$scratch" "$plain"
}

# serve NAME LOG READY FUNCTION ARG...: FUNCTION ARG..., which starts a
# server on 127.0.0.1:$port, with $port a random port, until the server's
# page READY answers and the server still runs; a few ports are tried, as one
# may be taken.
serve() {
	name=$1 log=$2 ready=$3
	shift 3
	for attempt in 1 2 3 4 5; do
		port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
		"$@" > "$log" 2>&1 &
		pid=$!
		pids="$pids $pid"
		for i in $(seq 300); do
			if curl -fsS --max-time 2 "http://127.0.0.1:$port/$ready" > /dev/null 2>&1; then
				# Not another server that holds the port while ours fails.
				sleep 0.2
				kill -0 "$pid" 2>/dev/null && return 0
			fi
			kill -0 "$pid" 2>/dev/null || break
			sleep 0.1
		done
		kill "$pid" 2>/dev/null
		wait "$pid" 2>/dev/null
		: "$attempt" "$i"
	done
	echo "FAIL: $name did not start:" >&2
	cat "$log" >&2
	exit 1
}

# stack_program VAR UNPACKED_BIN NAME...: sets VAR to the path of the first
# of the NAMEs found for the Prometheus stack under test, and says which,
# with its version. Looked for in UNPACKED_BIN (where tools/install-deps
# unpacks a stack), then on the PATH (on a Mac, Homebrew's current stack);
# with THERMAL_STACK_ALONE=1 (the tests of the second stack), in UNPACKED_BIN
# alone, so that no program of the other stack stands in for a missing one.
stack_program() {
	var=$1 search=$2
	shift 2
	[ "${THERMAL_STACK_ALONE:-}" = 1 ] || search=$search:$PATH
	found=$(
		PATH=$search
		for name; do command -v "$name" && exit 0; done
		exit 1
	) || {
		echo "FAIL: $1 is not installed (tools/install-deps test provides it: Debian's packages, or Homebrew's)" >&2
		exit 1
	}
	eval "$var=\$found"
	echo "$var: $found ($("$found" --version 2>&1 | head -n 1))"
}

# find_alertmanager UNPACKED_BIN: $alertmanager, looked for as stack_program
# does, and alertmanager_of CONFIG DATA_DIR, which runs it for serve on
# 127.0.0.1:$port with no cluster port.
find_alertmanager() {
	stack_program alertmanager "$1" prometheus-alertmanager alertmanager
	alertmanager_share=$(cd "$(dirname "$(readlink -f "$alertmanager")")/../share" 2>/dev/null && pwd)
}
# Debian's Alertmanager reads its templates from /usr/share/prometheus/
# alertmanager, where only the installed package puts them. Unpacked into
# .deps/, it runs in a mount namespace of its own, with the unpacked
# /usr/share laid over the system's for it alone (unshare, as any user);
# nothing is installed, and no other process sees it.
alertmanager_of() {
	set -- --config.file="$1" --storage.path="$2" --web.listen-address="127.0.0.1:$port" \
		--cluster.listen-address=
	if [ -f "$alertmanager_share/prometheus/alertmanager/default.tmpl" ] &&
		[ ! -f /usr/share/prometheus/alertmanager/default.tmpl ] && [ "$(uname -s)" = Linux ]; then
		# shellcheck disable=SC2016 # the inner shell's arguments
		exec unshare --mount --map-root-user sh -c \
			'mount -t overlay overlay -o "lowerdir=$1:/usr/share" /usr/share && shift && exec "$@"' \
			sh "$alertmanager_share" "$alertmanager" "$@"
	fi
	exec "$alertmanager" "$@"
}

