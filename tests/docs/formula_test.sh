#!/bin/sh
# formula_test.sh SOURCE_DIR RUBY SIMULATED
#
# The Homebrew formula, packaging/homebrew/thermal-probes.rb: it is valid
# Ruby; its install, run over a stand-in for Homebrew (formula_stand_in.rb)
# in a copy of the source tree, builds and installs the probes and their
# manual pages into a prefix; its test block passes on that prefix, and
# fails on prefixes where a probe misbehaves or a manual page is missing.
# Its service block runs the installed textfile writer every 15 s, with its
# log (-l) the service's error log, a file in the directory its install made
# and a PATH that finds its own probes first; run exactly so, the writer
# writes the probes' readings.
# With SIMULATED=1 the install is that of programs built against the
# simulated machine (THERMAL_INSTALL_SIMULATED=1).
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 ruby=$2 simulated=$3
formula=$src/packaging/homebrew/thermal-probes.rb
stand_in=$(cd "$(dirname "$0")" && pwd)/formula_stand_in.rb
need "$ruby" cmake tar jq

"$ruby" -c "$formula" > "$scratch/syntax" 2>&1 || { fail "$formula is not valid Ruby: $(cat "$scratch/syntax")"; finish; }

# The rules of Homebrew's cops that the stand-in holds the formula to
# (packaging/homebrew/COPS.md): the formula keeps them, and a copy with one
# broken fails for that rule (exit 3, the cop's message). The install's own
# run below keeps them too.
"$ruby" "$stand_in" "$formula" service "$plain/cop-prefix" > "$scratch/out" 2>&1 ||
	fail "the stand-in refuses the formula: $(cat "$scratch/out")"
while IFS='|' read -r rule action from to message; do
	sed "s|$from|$to|" "$formula" > "$scratch/broken.rb"
	cmp -s "$formula" "$scratch/broken.rb" && { fail "$rule: the formula has no \"$from\" to break"; continue; }
	rm -rf "$plain/cop-prefix"
	(cd "$scratch" && "$ruby" "$stand_in" "$scratch/broken.rb" "$action" "$plain/cop-prefix") > "$scratch/out" 2>&1
	status=$?
	if [ "$status" -ne 3 ] || ! grep -qF "$message" "$scratch/out"; then
		fail "the stand-in lets the formula break $rule (exit $status): $(cat "$scratch/out")"
	fi
done <<'END'
a def post_install|post_install|^  post_install_steps do$|  def post_install|Use `post_install_steps` for simple file preparation.
a step without its base|post_install|, base: :var||must specify their base explicitly
a step that makes only a directory brew services makes|post_install|"thermal-probes", base: :var|"log", base: :var|only creates directories created by `brew services`
a keg path in the service|service|opt_libexec/"thermal|libexec/"thermal|Use `opt_libexec` instead of `libexec` in service blocks.
a description with a full stop|service|print one JSON line each"|print one JSON line each."|Description shouldn't end with a full stop.
a description that starts with an article|service|desc "GPU|desc "The GPU|Description shouldn't start with an article.
a CMake source directory without -S|install|"cmake", "-S", ".", "-B", "build"|"cmake", ".", "-B", "build"|Use explicit `-S` and `-B` arguments for CMake.
END

# The source as a release would hold it: no build, no repository, no
# unpacked tools.
mkdir "$scratch/src"
(cd "$src" && tar cf - --exclude './build*' --exclude ./.git --exclude ./.deps .) |
	(cd "$scratch/src" && tar xf -) || { fail "could not copy $src"; finish; }
prefix=$plain/prefix
[ "$simulated" = 1 ] && export THERMAL_INSTALL_SIMULATED=1
(cd "$scratch/src" && CMAKE_BUILD_PARALLEL_LEVEL=2 "$ruby" "$stand_in" "$formula" install "$prefix") \
	> "$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "the formula's install failed"; finish; }

for file in bin/hidthermal bin/keythermal share/man/man1/hidthermal.1 share/man/man1/keythermal.1; do
	[ -f "$prefix/$file" ] || fail "the formula's install put no $file into the prefix"
done
[ "$failures" -eq 0 ] || finish
# Its testpath, a temporary directory as Homebrew's, goes with the test.
mkdir "$scratch/test-tmp"
TMPDIR=$scratch/test-tmp "$ruby" "$stand_in" "$formula" test "$prefix" > "$scratch/test.log" 2>&1 ||
	fail "the formula's test fails on what its install put in place: $(cat "$scratch/test.log")"
[ -z "$(ls -A "$scratch/test-tmp")" ] ||
	fail "the formula's test leaves in TMPDIR: $(ls -A "$scratch/test-tmp")"
for file in share/thermal-probes/prometheus.yml share/thermal-probes/thermal-rules.yml \
	share/thermal-probes/alertmanager.yml share/thermal-probes/thermal-probes.json libexec/prometheus.awk; do
	[ -f "$prefix/$file" ] || fail "the formula's install put no $file into the prefix"
done
[ -x "$prefix/share/thermal-probes/merge-route" ] ||
	fail "the formula's install put no runnable share/thermal-probes/merge-route beside alertmanager.yml"

# The service, as brew services runs it.
"$ruby" "$stand_in" "$formula" service "$prefix" > "$scratch/service.json" 2> "$scratch/service.err" ||
	{ fail "the formula's service block does not evaluate: $(cat "$scratch/service.err")"; finish; }
jq -e '.run_type == "interval" and .interval == 15' "$scratch/service.json" > /dev/null ||
	fail "the service does not run every 15 s: $(cat "$scratch/service.json")"
writer=$(jq -r '.run[0]' "$scratch/service.json")
out=$(jq -r '.run[-1]' "$scratch/service.json")
path=$(jq -r '.environment_variables.PATH' "$scratch/service.json")
{ [ "$writer" = "$prefix/libexec/thermal-textfile.sh" ] && [ -x "$writer" ]; } ||
	fail "the service does not run the installed writer: $writer"
jq -e '.run[1:3] == ["-l", .error_log_path] and (.run | length) == 4' "$scratch/service.json" > /dev/null ||
	fail "the service does not give the writer its log (-l, the service's error log) and its file alone: $(jq -c .run "$scratch/service.json")"
[ "$out" = "$prefix/var/thermal-probes/thermal.prom" ] && [ -d "${out%/*}" ] ||
	fail "the service writes $out, not thermal.prom in the directory that the install made"
[ "${path%%:*}" = "$prefix/bin" ] || fail "the service's PATH does not name the formula's bin first: $path"
for log in log_path error_log_path; do
	case $(jq -r ".$log" "$scratch/service.json") in
	"$prefix/var/log/"*) ;;
	*) fail "the service's $log is not in Homebrew's var/log: $(jq -r ".$log" "$scratch/service.json")" ;;
	esac
done
# Run as launchd runs it: that command, that PATH and nothing else.
mkdir -p "$prefix/var/log"
(cd / && env -i PATH="$path" "$writer" -l "$prefix/var/log/thermal-probes.log" "$out") > "$scratch/writer.log" 2>&1 ||
	fail "the installed writer, run as the service runs it, fails: $(cat "$scratch/writer.log" "$prefix/var/log/thermal-probes.log" 2>&1)"
for probe in hidthermal keythermal; do
	grep -q "^thermal_probes_status_info{probe=\"$probe\"" "$out" 2>/dev/null ||
		fail "the service's thermal.prom has no status of $probe: $(cat "$out" 2>&1)"
done
grep -q '^thermal_probes_temperature_celsius{' "$out" || fail "the service's thermal.prom has no reading: $(cat "$out")"

# Prefixes with one fault each: the test block must fail, for that reason.
hid_line=$(printf '%s\n' "$HID_SAMPLES" | head -n 1)
smc_line=$(printf '%s\n' "$SMC_SAMPLES" | tail -n 1)
while IFS='|' read -r fault program body reason; do
	bad=$plain/bad
	rm -rf "$bad"
	cp -R "$prefix" "$bad"
	if [ -n "$body" ]; then
		printf '#!/bin/sh\n%s\n' "$body" > "$bad/bin/$program"
		chmod 755 "$bad/bin/$program"
	else
		rm "$bad/share/man/man1/$program.1"
	fi
	HID_LINE=$hid_line SMC_LINE=$smc_line "$ruby" "$stand_in" "$formula" test "$bad" > "$scratch/out" 2>&1
	status=$?
	if [ "$status" -ne 1 ]; then
		fail "the formula's test does not fail (exit $status) when $fault: $(cat "$scratch/out")"
	elif ! grep -q "$reason" "$scratch/out"; then
		fail "the formula's test fails when $fault, but not for that reason: $(cat "$scratch/out")"
	fi
done <<'END'
hidthermal prints two lines|hidthermal|printf '%s\n%s\n' "$HID_LINE" "$HID_LINE"|hidthermal printed 2 lines
keythermal prints nothing|keythermal|true|keythermal printed 0 lines
keythermal prints a line that is not JSON|keythermal|echo 'gpu 55.25 C'|JSON::ParserError
hidthermal prints JSON without a status|hidthermal|echo '{"gpu_core_c":52.50}'|hidthermal printed no status
keythermal exits 1|keythermal|echo "$SMC_LINE"; exit 1|exit status of
keythermal's manual page is missing|keythermal||keythermal.1
END
finish
