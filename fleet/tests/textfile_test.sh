#!/bin/sh
# textfile_test.sh BIN_DIR FLEET_DIR PROFILES_DIR SIMULATED UNPACKED_BIN
#
# thermal-textfile.sh replaces its file with prometheus.awk's text for the
# probes' lines and the time of the write, by renaming a finished temporary
# file whose name is outside the collector's *.prom pattern: node_exporter,
# scraped while the writer is held mid-write, reads the old file alone,
# whole. When a step of the writer fails it keeps the old file, leaves no
# temporary file behind, exits 1 and names the step. (How it runs the
# probes, and fails for one of them alone: probe_runs_test.sh.)
# prometheus.awk, under every awk at hand, writes the samples of the lines,
# values equal as numbers, for the lines of every shipped machine profile
# (with SIMULATED=1) and of every status token, and refuses a writer's line
# that is not one.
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
since=$(date +%s)
# A strict umask, as a job may have: the collector may run as another user.
(umask 077 && PATH=$scratch/probes:$PATH sh "$writer" "$out" 2> "$scratch/err") ||
	fail "thermal-textfile.sh exited $?: $(cat "$scratch/err")"
until=$(date +%s)
[ ! -s "$scratch/err" ] || fail "a run without a fault wrote to the log: $(cat "$scratch/err")"
written=$(sed -n 's/^thermal_probes_textfile_write_time_seconds \([0-9]*\)$/\1/p' "$out")
[ -n "$written" ] && [ "$written" -ge "$since" ] && [ "$written" -le "$until" ] ||
	fail "the write time '$written' is not the time of the run ($since to $until)"
{
	cat "$scratch/hidthermal.printed" "$scratch/keythermal.printed"
	echo "{\"write_time\":$written}"
} | awk -f "$fleet/prometheus.awk" > "$scratch/expected"
cmp -s "$scratch/expected" "$out" ||
	fail "the file is not the filter's text for the probes' lines and the write time: $(diff "$scratch/expected" "$out")"
[ "$(ls -i "$out" | awk '{ print $1 }')" != "$before" ] ||
	fail "the file was rewritten in place, not replaced by a rename"
ls -l "$out" | grep -q '^-rw-r--r--' || fail "the file is not readable by all: $(ls -l "$out")"
[ -z "$(leftovers)" ] || fail "files left behind: $(leftovers)"

# Failures of the writer's own steps: each names its step, keeps the old
# file and leaves nothing.
while IFS='|' read -r what target said; do
	echo previous > "$out"
	PATH=$scratch/probes:$PATH sh "$writer" "$target" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "when $what, exit status $status, not 1"
	grep -qF -- "$said" "$scratch/err" || fail "when $what, it says: $(cat "$scratch/err")"
	[ "$(cat "$out")" = previous ] || fail "when $what, the old file was not kept"
	[ -z "$(leftovers)" ] || fail "when $what, files left behind: $(leftovers)"
done <<END
the directory does not exist|$scratch/nonexistent/dir/thermal.prom|the directory $scratch/nonexistent/dir does not exist; $scratch/nonexistent/dir/thermal.prom is unchanged
no file can be created there|/proc/thermal.prom|no file can be created in /proc; /proc/thermal.prom is unchanged
END
# (In the test's own directory, by a name without a blank: the words are
# split.)
for arguments in "" "-t" "-l" "-t 0 x.prom" "-t x x.prom" "-t 1 x.prom x.prom" "-l x.prom" "-x 1 x.prom"; do
	# shellcheck disable=SC2086 # the words are the arguments
	(cd "$scratch" && sh "$writer" $arguments > /dev/null 2>&1)
	[ $? -eq 2 ] || fail "thermal-textfile.sh $arguments is not a usage error"
done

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
	grep -q "^[0-9T:-]*Z thermal-textfile.sh: writing $scratch/full/.thermal.prom.[0-9]* failed; " "$scratch/full.err" ||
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

# The writer's lines: refused when a member is missing or not a token, so
# that no sample of them is written from a broken line.
while IFS= read -r line; do
	printf '%s\n' "$line" | awk -f "$fleet/prometheus.awk" > "$scratch/by-awk" 2> /dev/null &&
		fail "prometheus.awk accepts the writer's line $line: $(cat "$scratch/by-awk")"
done <<'END'
{"probe":"keythermal","failure":"signal"}
{"probe":"keythermal","failure":"","detail":""}
{"probe":"otherthermal","failure":"exit","detail":"3"}
{"probe":"keythermal","failure":"exit","detail":"a b"}
{"probe":"keythermal","failure":"exit\"","detail":"3"}
{"write_time":"now"}
END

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
