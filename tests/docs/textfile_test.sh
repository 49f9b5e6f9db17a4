#!/bin/sh
# textfile_test.sh BIN_DIR EXAMPLES_DIR
#
# thermal-textfile.sh replaces its file with prometheus.jq's text for the
# probes' lines, by renaming a finished temporary file; when a probe or the
# filter fails it keeps the old file, leaves no temporary file behind and
# exits 1 with a message.
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) examples=$2
writer=$examples/thermal-textfile.sh
need jq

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
	jq -rs -f "$examples/prometheus.jq" > "$scratch/expected"
cmp -s "$scratch/expected" "$out" || fail "the file is not the filter's text for the probes' lines"
[ "$(ls -i "$out" | awk '{ print $1 }')" != "$before" ] ||
	fail "the file was rewritten in place, not replaced by a rename"
ls -l "$out" | grep -q '^-rw-r--r--' || fail "the file is not readable by all: $(ls -l "$out")"
[ -z "$(leftovers)" ] || fail "files left behind: $(leftovers)"

# Failures: hidthermal is replaced, keythermal still runs.
mkdir "$scratch/fake"
ln -s "$bin/keythermal" "$scratch/fake/keythermal"
while IFS='|' read -r what script; do
	echo previous > "$out"
	rm -f "$scratch/fake/hidthermal"
	if [ -n "$script" ]; then
		printf '#!/bin/sh\n%s\n' "$script" > "$scratch/fake/hidthermal"
		chmod +x "$scratch/fake/hidthermal"
	fi
	PATH=$scratch/fake:/usr/bin:/bin sh "$writer" "$out" 2> "$scratch/err"
	status=$?
	[ "$status" -eq 1 ] || fail "when hidthermal $what, exit status $status, not 1"
	[ -s "$scratch/err" ] || fail "when hidthermal $what, no message"
	[ "$(cat "$out")" = previous ] || fail "when hidthermal $what, the old file was not kept"
	[ -z "$(leftovers)" ] || fail "when hidthermal $what, files left behind: $(leftovers)"
done <<'END'
is missing|
exits nonzero|echo '{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,"soc_sensors":0,"status":"iokit_unavailable"}'; exit 3
prints text|echo no sensors
prints a line of neither probe|echo '{"temperature":50}'
END

sh "$writer" > /dev/null 2>&1
[ $? -eq 2 ] || fail "thermal-textfile.sh without a file is not a usage error"
finish
