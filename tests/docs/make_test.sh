#!/bin/sh
# make_test.sh SOURCE_DIR CHECK_OUTPUT SIMULATED
#
# The Makefile as a newcomer meets it, in a copy of the source tree with no
# build: make help has one line for each target; sudo make install before
# anything is built says so in one line and creates nothing; make run builds
# the three programs and no test binary, and prints the two report lines
# (with SIMULATED=1, after one line saying that they come from the simulated
# machine); make install then puts in place what was built and builds
# nothing, though a source is newer. The first make run has no ninja on its
# PATH; later ones have it (when this machine does), and keep the build's
# own generator. A make run with nothing to do configures nothing; make
# test configures a build only when it has none or it lacks the suite.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 check_output=$2 simulated=$3
need make cmake tar

# Only what this test passes reaches the Makefile: no options of an outer make.
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR PREFIX THERMAL_INSTALL_SIMULATED BUILD CMAKE_FLAGS \
	THERMAL_SIM_PROFILE THERMAL_SIM_TRACE
tree=$scratch/tree
if ! { mkdir "$tree" &&
	(cd "$src" && tar cf - --exclude './build*' --exclude ./.git --exclude ./.deps .) |
	(cd "$tree" && tar xf -); }; then
	fail "cannot copy the source tree"
	finish
fi
mk() { make -s --no-print-directory -C "$tree" "$@"; }

# make help: one line "  TARGET  what it does" for each phony target.
awk '/^\.PHONY:/ { phony = 1; sub(/^\.PHONY:/, "") }
	phony { more = /\\$/; sub(/\\$/, ""); print; phony = more }' "$tree/Makefile" |
	tr '\t' ' ' | tr -s ' ' '\n' | grep . | sort -u > "$scratch/targets"
[ -s "$scratch/targets" ] || fail "no phony target read from the Makefile"
mk help > "$scratch/help" 2>&1 || fail "make help failed: $(cat "$scratch/help")"
sed -n 's/^  \([^ ][^ ]*\)  *[^ ].*/\1/p' "$scratch/help" | sort > "$scratch/listed"
uniq -d "$scratch/listed" > "$scratch/twice"
[ -s "$scratch/twice" ] && fail "make help lists more than once: $(cat "$scratch/twice")"
sort -u "$scratch/listed" | comm -23 "$scratch/targets" - > "$scratch/unlisted"
[ -s "$scratch/unlisted" ] && fail "make help does not list: $(cat "$scratch/unlisted")"
sort -u "$scratch/listed" | comm -13 "$scratch/targets" - > "$scratch/unknown"
[ -s "$scratch/unknown" ] && fail "make help lists what is no target: $(cat "$scratch/unknown")"

# Install before any build: one line, and neither the build nor the stage made.
mk install DESTDIR="$scratch/early" > "$scratch/out" 2> "$scratch/err" &&
	fail "make install with nothing built succeeded"
{ [ "$(wc -l < "$scratch/err")" -eq 1 ] && grep -q 'nothing is built in .*build/ to install' "$scratch/err"; } ||
	fail "make install with nothing built says: $(cat "$scratch/err")"
[ ! -e "$tree/build" ] || fail "make install with nothing built made build/: $(find "$tree/build" | head -n 5)"
[ ! -e "$scratch/early" ] || fail "make install with nothing built made the stage"

# make test's first step on a tree with no build: the configure. make -n
# prints the recipes and runs only the make that would configure, which
# prints its cmake call.
mk -n test > "$scratch/dry" 2>&1 || fail "make -n test with no build failed: $(cat "$scratch/dry")"
grep -q "^cmake -S \. -B 'build'" "$scratch/dry" ||
	fail "make test on a tree with no build would not configure it: $(cat "$scratch/dry")"

# A PATH like this one, less ninja.
noninja=$plain/noninja
mkdir "$noninja"
old_ifs=$IFS
IFS=:
for dir in $PATH; do
	for program in "$dir"/*; do
		[ -e "$program" ] || continue
		name=${program##*/}
		[ "$name" = ninja ] || [ -e "$noninja/$name" ] || ln -s "$program" "$noninja/$name"
	done
done
IFS=$old_ifs
PATH=$noninja mk run > "$scratch/run" 2> "$scratch/err" ||
	{ fail "make run without ninja failed: $(cat "$scratch/err")"; finish; }
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$tree/build/CMakeCache.txt")
[ "$generator" != Ninja ] || fail "make run without ninja on the PATH configured for Ninja"
if command -v ninja > /dev/null 2>&1; then
	# With ninja on the PATH now: the build keeps its generator, for the
	# build (make run) and the configure (make test's first step).
	mk run > "$scratch/run" 2> "$scratch/err" ||
		fail "make run with ninja, on a build configured without, failed: $(cat "$scratch/err")"
	mk configure > "$scratch/out" 2> "$scratch/err" ||
		fail "make configure with ninja, on a build configured without, failed: $(cat "$scratch/err")"
else
	echo "no ninja on this machine: a build configured without it is not tried with it"
fi
# Nothing to do: cmake is called only to build (a cmake on the PATH that
# logs its calls says so), and nothing is compiled or linked again.
mkdir "$scratch/logged"
real_cmake=$(command -v cmake)
printf '#!/bin/sh
echo "$*" >> "%s"
exec "%s" "$@"
' "$scratch/cmake.calls" "$real_cmake" > "$scratch/logged/cmake"
chmod +x "$scratch/logged/cmake"
sleep 1
touch "$scratch/before-noop"
PATH=$scratch/logged:$PATH mk run > "$scratch/run" 2> "$scratch/err" ||
	fail "a second make run failed: $(cat "$scratch/err")"
configures=$(grep -v '^--build ' "$scratch/cmake.calls")
[ -z "$configures" ] || fail "a make run with nothing to do called cmake $configures"
rebuilt=$(find "$tree/build" -type f \( -name '*.o' -o -path '*/bin/*' -o -name CMakeCache.txt \) \
	-newer "$scratch/before-noop" | head -n 5)
[ -z "$rebuilt" ] || fail "a make run with nothing to do rebuilt: $rebuilt"
# make test configures again only when something changed: not this build,
# whose test suite is configured, but one configured when GoogleTest was
# missing, which deps-test may since have installed.
mk -n test > "$scratch/dry" 2>&1 || fail "make -n test failed: $(cat "$scratch/dry")"
configures=$(grep '^cmake -S' "$scratch/dry")
[ -z "$configures" ] || fail "make test on a configured build would configure it again: $configures"
cache=$tree/build/CMakeCache.txt
cp -p "$cache" "$scratch/cache.saved"
sed 's/^THERMAL_TEST_SUITE:INTERNAL=built$/THERMAL_TEST_SUITE:INTERNAL=no-gtest/' "$scratch/cache.saved" > "$cache"
mk -n test > "$scratch/dry" 2>&1
grep -q '^cmake -S' "$scratch/dry" ||
	fail "make test on a build configured without GoogleTest would not configure it: $(cat "$scratch/dry")"
cp -p "$scratch/cache.saved" "$cache"
# A build configured without its test suite on purpose: make test says so,
# in one line, and builds nothing. (-o deps-test: the copy has no .deps/,
# and what the suite needs is no part of this.)
mk -o deps-test test BUILD="$plain/off" CMAKE_FLAGS=-DTHERMAL_TESTS=OFF > "$scratch/out" 2> "$scratch/err" &&
	fail "make test on a build without its test suite succeeded"
grep -q "^make test: .*off is configured without the test suite (THERMAL_TESTS=OFF)" "$scratch/err" ||
	fail "make test on a build without its test suite says: $(cat "$scratch/err")"
built=$(find "$plain/off" -name '*.o' | head -n 3)
[ -z "$built" ] || fail "make test on a build without its test suite built: $built"
tail -n 2 "$scratch/run" | head -n 1 | "$check_output" hid || fail "make run's first report line is not hidthermal's"
tail -n 1 "$scratch/run" | "$check_output" smc || fail "make run's last line is not keythermal's"
said=$(tail -n 3 "$scratch/run" | head -n 1)
if [ "$simulated" = 1 ]; then
	case $said in
	"make run: "*"simulated machine"*) ;;
	*) fail "make run does not say before the report lines that they are simulated: $said" ;;
	esac
else
	grep -q simulated "$scratch/run" && fail "make run says simulated on the real machine: $said"
fi

# The test suite is configured (GoogleTest is here), yet not built.
grep -q '^THERMAL_TEST_SUITE:INTERNAL=built$' "$tree/build/CMakeCache.txt" ||
	fail "the copy's build has no test suite configured, so make run cannot show it builds none"
built=$(find "$tree/build/bin" -mindepth 1 -maxdepth 1 -exec basename {} \; | sort | tr '\n' ' ')
[ "$built" = "hidthermal keythermal thermalcapture " ] || fail "make run built into bin/: $built"
objects=$(find "$tree/build" -name '*.o' -path '*/tests/*' | head -n 3)
[ -z "$objects" ] || fail "make run compiled test sources: $objects"

# Install after a source changed: what make built goes in, unchanged, and
# nothing in the build but the install manifest is written. Run as root (as
# sudo runs it) on a build of another user's, it leaves no file of root's.
optin=
[ "$simulated" = 1 ] && optin=THERMAL_INSTALL_SIMULATED=1
as_root=0
[ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$tree/build" && as_root=1
sleep 1
touch "$scratch/stamp" "$tree/hidthermal/main.cpp"
mk install DESTDIR="$scratch/stage" $optin > "$scratch/out" 2> "$scratch/err" ||
	fail "make install after make run failed: $(cat "$scratch/err")"
written=$(find "$tree/build" -type f -newer "$scratch/stamp" ! -name install_manifest.txt | head -n 5)
[ -z "$written" ] || fail "make install wrote into the build: $written"
if [ "$as_root" = 1 ]; then
	rooted=$(find "$tree/build" -user 0 | head -n 5)
	[ -z "$rooted" ] || fail "make install as root left files of root's in the build: $rooted"
fi
for program in hidthermal keythermal thermalcapture; do
	cmp -s "$tree/build/bin/$program" "$scratch/stage/usr/local/bin/$program" ||
		fail "the installed $program is not the one make run built"
done
finish
