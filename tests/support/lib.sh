# Helpers for the shell tests (tests/docs, and fleet/tests through its own
# lib.sh), sourced by each of them.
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

# Servers a test starts, each stopped on every way out.
pids=
cleanup() {
	for pid in $pids; do kill "$pid" 2>/dev/null; done
	for pid in $pids; do wait "$pid" 2>/dev/null; done
	rm -rf "$scratch" "$plain"
}
