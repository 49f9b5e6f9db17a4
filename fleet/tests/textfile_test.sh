#!/bin/sh
# textfile_test.sh BIN_DIR FLEET_DIR PROFILES_DIR SIMULATED UNPACKED_BIN
#
# thermal-textfile.sh replaces its file with prometheus.awk's text for the
# probes' lines, by renaming a finished temporary file whose name is outside
# the collector's *.prom pattern: node_exporter, scraped while the writer is
# held mid-write, reads the old file alone, whole. When a step fails it keeps
# the old file, leaves no temporary file behind, exits 1 and names the step.
# prometheus.awk, under every awk at hand, writes the samples of the lines,
# values equal as numbers, for the lines of every shipped machine profile
# (with SIMULATED=1) and of every status token.
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) fleet=$2 profiles=$3 simulated=$4 unpacked_bin=$5
writer=$fleet/thermal-textfile.sh
need jq curl awk
stack_program exporter "$unpacked_bin" prometheus-node-exporter node_exporter

dir=$scratch/textfile
out=$dir/thermal.prom
mkdir "$dir"
leftovers() { find "$dir" -type f ! -name thermal.prom; }

# Wrappers that run the built probes and keep a copy of each line printed.
mkdir "$scratch/probes"
for probe in hidthermal keythermal; do
	printf '#!/bin/sh\n"%s/%s" | tee "%s/%s.printed"\n' "$bin" "$probe" "$scratch" "$probe" \
		> "$scratch/probes/$probe"
	chmod +x "$scratch/probes/$probe"
done

echo stale > "$out"
before=$(ls -i "$out" | awk '{ print $1 }')
# A strict umask, as a job may have: the collector may run as another user.
(umask 077 && PATH=$scratch/probes:$PATH sh "$writer" "$out" 2> "$scratch/err") ||
	fail "thermal-textfile.sh exited $?: $(cat "$scratch/err")"
cat "$scratch/hidthermal.printed" "$scratch/keythermal.printed" |
	awk -f "$fleet/prometheus.awk" > "$scratch/expected"
cmp -s "$scratch/expected" "$out" || fail "the file is not the filter's text for the probes' lines"
[ "$(ls -i "$out" | awk '{ print $1 }')" != "$before" ] ||
	fail "the file was rewritten in place, not replaced by a rename"
ls -l "$out" | grep -q '^-rw-r--r--' || fail "the file is not readable by all: $(ls -l "$out")"
[ -z "$(leftovers)" ] || fail "files left behind: $(leftovers)"

# Failures: each names its step, keeps the old file and leaves nothing.
mkdir "$scratch/fake"
ln -s "$bin/keythermal" "$scratch/fake/keythermal"
while IFS='|' read -r what target script said; do
	echo previous > "$out"
	rm -f "$scratch/fake/hidthermal"
	if [ -n "$script" ]; then
		printf '#!/bin/sh\n%s\n' "$script" > "$scratch/fake/hidthermal"
		chmod +x "$scratch/fake/hidthermal"
	fi
	PATH=$scratch/fake:/usr/bin:/bin sh "$writer" "${target:-$out}" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "when $what, exit status $status, not 1"
	grep -qF -- "$said" "$scratch/err" || fail "when $what, it says: $(cat "$scratch/err")"
	[ "$(cat "$out")" = previous ] || fail "when $what, the old file was not kept"
	[ -z "$(leftovers)" ] || fail "when $what, files left behind: $(leftovers)"
done <<END
hidthermal is missing|||hidthermal failed to run
hidthermal exits nonzero||echo '{"status":"iokit_unavailable"}'; exit 3|hidthermal failed to run
hidthermal prints text||echo no sensors|prometheus.awk refused the probes' lines
hidthermal prints a line of neither probe||echo '{"temperature":50}'|prometheus.awk refused the probes' lines
the directory does not exist|$scratch/nonexistent/dir/thermal.prom|exec "$bin/hidthermal"|the directory $scratch/nonexistent/dir does not exist
no file can be created there|/proc/thermal.prom|exec "$bin/hidthermal"|no file can be created in /proc
END
for arguments in "" "-t" "-t 0 $out" "-t x $out" "-t 1 $out $out"; do
	# shellcheck disable=SC2086 # the words are the arguments
	sh "$writer" $arguments > /dev/null 2>&1
	[ $? -eq 2 ] || fail "thermal-textfile.sh $arguments is not a usage error"
done

# A probe that hangs is ended after the time given (-t), and named; the old
# file stays, and the probe no longer runs. The probe and the writer's
# timers (a sleep on its PATH) record their process ids.
printf '#!/bin/sh\necho $$ > "%s/hung.pid"\nexec sleep 20\n' "$scratch" > "$scratch/fake/hidthermal"
chmod +x "$scratch/fake/hidthermal"
printf '#!/bin/sh\necho $$ >> "%s/timers"\nexec "%s" "$@"\n' "$scratch" "$(command -v sleep)" > "$scratch/fake/sleep"
chmod +x "$scratch/fake/sleep"
# running FILE: the processes of the ids in FILE still running.
running() {
	while read -r pid; do ! kill -0 "$pid" 2> /dev/null || echo "$pid"; done < "$1"
}
echo previous > "$out"
PATH=$scratch/fake:/usr/bin:/bin sh "$writer" -t 1 "$out" > "$scratch/out" 2> "$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "with a probe that hangs, exit status $status, not 1"
[ "$(cat "$scratch/err")" = "thermal-textfile.sh: hidthermal did not finish within 1 s and was ended; $out is unchanged" ] ||
	fail "with a probe that hangs, it says: $(cat "$scratch/err")"
[ "$(cat "$out")" = previous ] || fail "with a probe that hangs, the old file was not kept"
[ -z "$(leftovers)" ] || fail "with a probe that hangs, files left behind: $(leftovers)"
[ -z "$(running "$scratch/hung.pid")" ] || fail "the probe that hung still runs"
# Probes that answer: the writer is done without waiting out its limit of a
# minute, a second at a time: far fewer than sixty timers were started.
: > "$scratch/timers"
# This hidthermal answers once its timer runs (or after 10 s).
printf '#!/bin/sh\ni=0\nwhile [ ! -s "%s" ] && [ "$i" -lt 200 ]; do "%s" 0.05; i=$((i + 1)); done\nexec "%s/hidthermal"\n' \
	"$scratch/timers" "$(command -v sleep)" "$bin" > "$scratch/fake/hidthermal"
PATH=$scratch/fake:/usr/bin:/bin sh "$writer" -t 60 "$out" 2> "$scratch/err" ||
	fail "with -t 60 and probes that answer, it fails: $(cat "$scratch/err")"
[ -s "$scratch/timers" ] || fail "the writer did not time hidthermal"
[ "$(wc -l < "$scratch/timers")" -lt 30 ] ||
	fail "the writer waited out its limit with probes that answered: $(wc -l < "$scratch/timers") timers"
rm "$scratch/fake/sleep"

# A full disk: the text cannot be written, and it says so, naming the
# temporary file. A small tmpfs, filled, in a mount namespace of this test's
# own (Linux, as any user).
if [ "$(uname -s)" = Linux ] && unshare --mount --map-root-user true 2> /dev/null; then
	mkdir "$scratch/full"
	# shellcheck disable=SC2016 # the inner shell's arguments
	PATH=$scratch/probes:$PATH unshare --mount --map-root-user sh -c '
		mount -t tmpfs -o size=64k tmpfs "$1" || exit 3
		echo previous > "$1/thermal.prom"
		dd if=/dev/zero of="$1/filler" bs=4k count=64 2> /dev/null
		sh "$2" "$1/thermal.prom" 2> "$3"
		echo "$?" > "$3.status"
		cat "$1/thermal.prom" > "$3.kept"
		ls -A "$1" > "$3.left"' sh "$scratch/full" "$writer" "$scratch/full.err"
	[ "$(cat "$scratch/full.err.status")" = 1 ] ||
		fail "on a full disk, exit status $(cat "$scratch/full.err.status"): $(cat "$scratch/full.err")"
	grep -q "^thermal-textfile.sh: writing $scratch/full/.thermal.prom.[0-9]* failed; " "$scratch/full.err" ||
		fail "on a full disk, it says: $(cat "$scratch/full.err")"
	[ "$(cat "$scratch/full.err.kept")" = previous ] || fail "on a full disk, the old file was not kept"
	[ "$(tr '\n' ' ' < "$scratch/full.err.left")" = "filler thermal.prom " ] ||
		fail "on a full disk, files left behind: $(cat "$scratch/full.err.left")"
else
	echo "no mount namespace here: the full disk is not tried"
fi

# The samples of a filter's text, one "SERIES VALUE" a line, the value as a
# number (awk's %.17g), sorted.
samples() {
	awk '!/^#/ { printf "%s %.17g\n", $1, $2 }' "$1" | sort
}
# The samples that LINES give, worked out by jq from their members: each
# program's last line, a sample for each number, none for a null.
line_samples() {
	printf '%s\n' "$1" | jq -rs '
		def sample($series; $value): if $value == null then empty else "\($series) \($value)" end;
		def t: "thermal_probes_temperature_celsius";
		def r: "thermal_probes_readings";
		(map(select(has("gpu_core_c"))) | last | values |
			sample(t + "{probe=\"hidthermal\",sensor=\"gpu\",part=\"core\"}"; .gpu_core_c),
			sample(t + "{probe=\"hidthermal\",sensor=\"gpu\",part=\"hotspot\"}"; .gpu_hotspot_c),
			sample(t + "{probe=\"hidthermal\",sensor=\"soc\"}"; .soc_c),
			sample(r + "{probe=\"hidthermal\",sensor=\"gpu\"}"; .gpu_sensors),
			sample(r + "{probe=\"hidthermal\",sensor=\"soc\"}"; .soc_sensors),
			sample("thermal_probes_status_info{probe=\"hidthermal\",status=\"\(.status)\"}"; 1)),
		(map(select(has("gpu_smc_c"))) | last | values |
			sample(t + "{probe=\"keythermal\",sensor=\"gpu\"}"; .gpu_smc_c),
			sample(r + "{probe=\"keythermal\",sensor=\"gpu\"}"; .gpu_sensor_count),
			sample("thermal_probes_status_info{probe=\"keythermal\",status=\"\(.status)\"}"; 1))' \
		> "$scratch/from-members" || fail "jq could not read: $1"
	samples "$scratch/from-members"
}
# prometheus.awk under every awk at hand, on LINES: the samples the lines
# give.
same_samples() {
	line_samples "$1" > "$scratch/want.samples"
	for awk in $awks; do
		printf '%s\n' "$1" | "$awk" -f "$fleet/prometheus.awk" > "$scratch/by-awk" 2> "$scratch/why" ||
			{ fail "prometheus.awk under $awk refused: $1: $(cat "$scratch/why")"; continue; }
		samples "$scratch/by-awk" | cmp -s - "$scratch/want.samples" ||
			fail "prometheus.awk under $awk does not write the samples of: $1 ($(samples "$scratch/by-awk" | diff - "$scratch/want.samples" | tr '\n' ' '))"
	done
}
compared=0
if [ "$simulated" = 1 ]; then
	for profile in "$profiles"/*.profile "$profiles"/machines/*.profile; do
		same_samples "$(THERMAL_SIM_PROFILE=$profile "$bin/hidthermal")
$(THERMAL_SIM_PROFILE=$profile "$bin/keythermal")"
		compared=$((compared + 1))
	done
	[ "$compared" -ge 13 ] || fail "only $compared shipped profiles found in $profiles"
fi
printf '%s\n' "$SMC_SAMPLES" > "$scratch/smc_samples"
printf '%s\n' "$HID_SAMPLES" | while IFS= read -r hid_line; do
	while IFS= read -r smc_line; do
		same_samples "$hid_line
$smc_line"
	done < "$scratch/smc_samples"
done

# The writer held mid-write: a stand-in awk on its PATH writes half the
# text, then waits for a file to appear. node_exporter, scraped then, reads
# the old file alone: no scrape error, each series once.
exporter_of() {
	exec "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
		--collector.textfile --collector.textfile.directory="$dir" --web.disable-exporter-metrics
}
serve node_exporter "$scratch/exporter.log" metrics exporter_of
PATH=$scratch/probes:$PATH sh "$writer" "$out" 2> "$scratch/err" || fail "the writer failed: $(cat "$scratch/err")"
mkdir "$scratch/held"
real_awk=$(command -v awk)
cat > "$scratch/held/awk" <<END
#!/bin/sh
"$real_awk" "\$@" > "$scratch/whole"
head -c \$((\$(wc -c < "$scratch/whole") / 2)) "$scratch/whole"
touch "$scratch/halfway"
while [ ! -e "$scratch/go-on" ]; do sleep 0.05; done
tail -c +\$((\$(wc -c < "$scratch/whole") / 2 + 1)) "$scratch/whole"
END
chmod +x "$scratch/held/awk"
PATH=$scratch/held:$scratch/probes:$PATH sh "$writer" "$out" 2> "$scratch/err" &
held=$!
i=0
while [ ! -e "$scratch/halfway" ] && [ "$i" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$scratch/halfway" ] || fail "the held writer did not reach its filter"
names=$(find "$dir" -type f -name '*.prom' | sed 's|.*/||' | tr '\n' ' ')
[ "$names" = "thermal.prom " ] || fail "mid-write, the collector's directory holds *.prom files: $names"
curl -fsS --max-time 5 "http://127.0.0.1:$port/metrics" > "$scratch/metrics" || fail "node_exporter did not answer"
grep -qx 'node_textfile_scrape_error 0' "$scratch/metrics" ||
	fail "mid-write, node_exporter fails to read its directory: $(grep textfile "$scratch/metrics")"
grep '^thermal_' "$scratch/metrics" | sed 's/ .*//' | sort | uniq -d > "$scratch/twice"
[ ! -s "$scratch/twice" ] || fail "mid-write, node_exporter serves series twice: $(cat "$scratch/twice")"
[ "$(grep -c '^thermal_' "$scratch/metrics")" -ge 3 ] || fail "mid-write, node_exporter serves no readings"
touch "$scratch/go-on"
wait "$held" || fail "the held writer failed: $(cat "$scratch/err")"
finish
