#!/bin/sh
# compare_capture.sh BUILD_DIR PROFILES_DIR
#
# tools/compare-capture on simulated records: a capture of each shipped
# machine with the probes' lines on that machine agrees; a record where a
# real line or the capture's account disagrees with the replay fails, and
# says which field and which sensors or keys, and of the replay's trace only
# theirs; temperatures are held to the range of the real runs; a record
# that cannot be used (a file empty, a capture cut short) is exit 2 and
# says what is missing.
set -u
build=$1 profiles=$2
compare=$(dirname "$0")/../../tools/compare-capture
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# record DIR PROFILE: the capture of the machine and three lines of each probe.
record() {
	mkdir -p "$1"
	THERMAL_SIM_PROFILE=$2 "$build/bin/thermalcapture" > "$1/runner.profile" || return 1
	for n in 1 2 3; do
		THERMAL_SIM_PROFILE=$2 "$build/bin/hidthermal" > "$1/hidthermal.$n.out" || return 1
		THERMAL_SIM_PROFILE=$2 "$build/bin/keythermal" > "$1/keythermal.$n.out" || return 1
	done
}

machines=0
for profile in "$profiles"/*.profile "$profiles"/machines/*.profile; do
	dir=$scratch/$(basename "$profile" .profile)
	record "$dir" "$profile" || { fail "$profile: could not be recorded"; continue; }
	"$compare" "$dir" "$build" > "$scratch/said" 2>&1 ||
		fail "$profile: the replay of its capture disagrees: $(cat "$scratch/said")"
	grep -q '^compare-capture: the replay agrees with the machine.s 6 lines' "$scratch/said" ||
		fail "$profile: compare-capture says: $(cat "$scratch/said")"
	machines=$((machines + 1))
done
[ "$machines" -ge 13 ] || fail "only $machines shipped machines found in $profiles"

# case NAME FILE SED STATUS EXPECTED: the default machine's record with FILE
# edited by SED; compare-capture must exit with STATUS and say EXPECTED (a
# fixed string) when STATUS is not 0.
record "$scratch/base" "$profiles/default.profile" || fail "the default machine could not be recorded"
# FILE may be several files, separated by spaces: each is edited.
case_() {
	rm -rf "$scratch/case"
	cp -R "$scratch/base" "$scratch/case"
	for file in $2; do
		sed "$3" "$scratch/base/$file" > "$scratch/case/$file"
		cmp -s "$scratch/base/$file" "$scratch/case/$file" && { fail "$1: the edit changed nothing in $file"; return; }
	done
	"$compare" "$scratch/case" "$build" > "$scratch/said" 2>&1
	status=$?
	[ "$status" -eq "$4" ] || fail "$1: exit status $status, not $4: $(cat "$scratch/said")"
	[ -z "$5" ] || grep -qF -- "$5" "$scratch/said" || fail "$1: does not say '$5': $(cat "$scratch/said")"
}
hid_runs="hidthermal.1.out hidthermal.2.out hidthermal.3.out"
smc_runs="keythermal.1.out keythermal.2.out keythermal.3.out"

case_ "another status" hidthermal.2.out 's/"status":"ok"/"status":"no_readable_gpu_or_soc_sensor"/' 1 \
	'DISAGREES: hidthermal.2.out: status is no_readable_gpu_or_soc_sensor on the machine, ok on the replay'
case_ "another count" hidthermal.3.out 's/"gpu_sensors":3/"gpu_sensors":2/' 1 \
	'DISAGREES: hidthermal.3.out: gpu_sensors is 2 on the machine, 3 on the replay'
case_ "another count shows the GPU sensors" hidthermal.3.out 's/"gpu_sensors":3/"gpu_sensors":2/' 1 \
	'  capture: hid product="GPU Hotspot" temp=58.75  # GPU hotspot, accepted'
case_ "another count shows the replay's reads" hidthermal.3.out 's/"gpu_sensors":3/"gpu_sensors":2/' 1 \
	'  replay:  CFStringGetCString #21 256 kCFStringEncodingUTF8 -> true "GPU Hotspot"'
case_ "a temperature just past the tolerance in every run" "$hid_runs" 's/"gpu_core_c":51.50/"gpu_core_c":56.51/' 1 \
	"DISAGREES: gpu_core_c: the machine's runs read 56.51 to 56.51, the replay 51.50 (tolerance 5 C)"
case_ "a temperature at the tolerance" "$hid_runs" 's/"gpu_core_c":51.50/"gpu_core_c":46.50/' 0 ''
case_ "one run past the tolerance, the others not" hidthermal.1.out 's/"gpu_core_c":51.50/"gpu_core_c":60.00/' 0 ''
case_ "null for a reading in one run" hidthermal.1.out 's/"gpu_hotspot_c":58.75/"gpu_hotspot_c":null/' 1 \
	"DISAGREES: gpu_hotspot_c: 1 of the machine's runs read null, the replay reads 58.75"
case_ "a temperature only the replay does not read" "$hid_runs" 's/"gpu_core_c":51.50/"gpu_core_c":null/' 1 \
	"DISAGREES: gpu_core_c: 3 of the machine's runs read null, the replay reads 51.50"
case_ "a SoC temperature past the tolerance shows the SoC sensors" "$hid_runs" 's/"soc_c":46.12/"soc_c":60.00/' 1 \
	'  replay:  CFStringGetCString #'
grep -q '^  replay:  CFStringGetCString .*"SOC MTR Temp Sensor0"$' "$scratch/said" ||
	fail "a SoC disagreement does not show the replay's SoC sensor: $(cat "$scratch/said")"
! grep -q '^  replay:  CFStringGetCString .*"GPU' "$scratch/said" ||
	fail "a SoC disagreement shows the replay's GPU sensors: $(cat "$scratch/said")"
case_ "a run that crashed" hidthermal.2.out 's/.*//' 2 'hidthermal.2.out is empty: that run of hidthermal left no line'
case_ "another key status" keythermal.2.out 's/"status":"ok","gpu_smc_c":55.00,"gpu_sensor_count":6/"status":"gpu_smc_not_exposed","gpu_smc_c":null,"gpu_sensor_count":0/' 1 \
	'DISAGREES: keythermal.2.out: status is gpu_smc_not_exposed on the machine, ok on the replay'
case_ "another key count shows the keys" keythermal.1.out 's/"gpu_sensor_count":6/"gpu_sensor_count":5/' 1 \
	'  replay:  key Tg0X command 5 -> 0 80'
case_ "a key temperature past the tolerance" "$smc_runs" 's/"gpu_smc_c":55.00/"gpu_smc_c":49.99/' 1 \
	"DISAGREES: gpu_smc_c: the machine's runs read 49.99 to 49.99, the replay 55.00 (tolerance 5 C)"
case_ "not a line of the probe" keythermal.3.out 's/.*/Segmentation fault/' 2 \
	"keythermal.3.out is not a line of keythermal's: it should hold one line of JSON with a status, and holds: Segmentation fault"
case_ "a line that is not JSON" hidthermal.2.out 's/.*/gpu 51.50 C/' 2 \
	"hidthermal.2.out is not a line of hidthermal's: it should hold one line of JSON"
case_ "two lines in one run" hidthermal.1.out 'p' 2 \
	"hidthermal.1.out is not a line of hidthermal's"
case_ "the capture's account of hidthermal" runner.profile 's/^\(# hidthermal prints: .*\)"soc_sensors":5/\1"soc_sensors":4/' 1 \
	'DISAGREES: the capture says hidthermal prints'
case_ "the capture's account of keythermal" runner.profile 's/^\(# keythermal prints: .*\)55\.00/\154.00/' 1 \
	'DISAGREES: the capture says keythermal prints'
grep -q '^  replay:  key Tg0g ' "$scratch/said" &&
	fail "a key disagreement shows a key the controller does not know: $(cat "$scratch/said")"
case_ "a capture cut short" runner.profile '/^# hidthermal prints:/,$d' 2 \
	'has no "# hidthermal prints:" line: the capture was cut short before its account'
case_ "a capture without keythermal's account" runner.profile '/^# keythermal prints:/d' 2 \
	'has no "# keythermal prints:" line'
case_ "an empty capture" runner.profile d 2 'runner.profile is empty: thermalcapture wrote nothing'
# Random bytes for the capture and for a run's line.
head -c 4096 /dev/urandom > "$scratch/random"
case_ "random bytes for the capture" runner.profile "r $scratch/random
1s/.*/\x01\x7f/" 2 'runner.profile is not a capture of thermalcapture: '
case_ "random bytes for a run's line" keythermal.1.out "s/.*/\x02\x80\xff{/" 2 \
	"keythermal.1.out is not a line of keythermal's: it should hold one line of JSON with a status, and holds: "
case_ "a capture the simulator cannot load" runner.profile 's/^smc service=present/smc service=maybe/' 2 \
	'hidthermal cannot replay'

# A capture whose exit status the record kept, and that failed.
echo 1 > "$scratch/base/runner.status"
echo 'thermalcapture: cannot write the profile to standard output: No space left on device' > "$scratch/base/runner.profile.err"
"$compare" "$scratch/base" "$build" > "$scratch/said" 2>&1
status=$?
{ [ "$status" -eq 2 ] && grep -qF 'thermalcapture exited 1 on the machine: its capture cannot be replayed (thermalcapture: cannot write' "$scratch/said"; } ||
	fail "a capture that exited 1: exit status $status: $(cat "$scratch/said")"
rm "$scratch/base/runner.status" "$scratch/base/runner.profile.err"

# A run whose exit status the record kept: a probe always exits 0.
echo 139 > "$scratch/base/hidthermal.2.status"
"$compare" "$scratch/base" "$build" > "$scratch/said" 2>&1
status=$?
{ [ "$status" -eq 1 ] && grep -qF 'DISAGREES: hidthermal.2.out: hidthermal exited 139 on the machine' "$scratch/said"; } ||
	fail "a run that exited 139: exit status $status: $(cat "$scratch/said")"
echo 0 > "$scratch/base/hidthermal.2.status"
"$compare" "$scratch/base" "$build" > "$scratch/said" 2>&1 ||
	fail "a run that exited 0, as kept: $(cat "$scratch/said")"

# The usage says what a record holds.
"$compare" > "$scratch/said" 2>&1
status=$?
{ [ "$status" -eq 2 ] && grep -q 'runner.profile, the capture' "$scratch/said" &&
	grep -q 'each one line of JSON that one run of that probe printed' "$scratch/said"; } ||
	fail "the usage (exit $status) does not say what a record holds: $(cat "$scratch/said")"

rm "$scratch/base/keythermal.1.out"
"$compare" "$scratch/base" "$build" > "$scratch/said" 2>&1
status=$?
if [ "$status" -ne 2 ] || ! grep -q 'no real line of keythermal' "$scratch/said"; then
	fail "without a real line: exit status $status: $(cat "$scratch/said")"
fi
exit $failed
