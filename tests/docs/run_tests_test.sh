#!/bin/sh
# run_tests_test.sh SOURCE_DIR BUILD_DIR
#
# make test's runner (tools/run-tests) on a small ctest project of its own:
# the tests run in parallel when there are two cores or more, a test that
# passes shows nothing, one that fails shows its whole output, and ctest's
# summary closes the run; a run that takes longer says how far it is every
# PROGRESS_SECONDS; a skipped test's reason is shown after the summary; the
# progress ticker leaves no process (its sleep) behind. Then this build's own suite, listed without touching
# its log: no test name holds a
# path of this machine, and no build step runs a test binary to list its
# tests (gtest_discover_tests' default), which ctest does instead.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 build=$2
need cmake ctest

project=$scratch/project
mkdir -p "$project/meet"
# meet.sh ME OTHER: leaves its mark and waits for the other's, so the two
# pass only when they run at the same time.
cat > "$project/meet.sh" <<'END'
touch "$(dirname "$0")/meet/$1"
i=0
while [ ! -e "$(dirname "$0")/meet/$2" ] && [ "$i" -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$(dirname "$0")/meet/$2" ]
END
cat > "$project/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.21)
project(runner_fixture NONE)
enable_testing()
add_test(NAME quiet_one COMMAND sh -c "echo chatter of a test that passes")
add_test(NAME loud_one COMMAND sh -c "i=0; while [ $i -lt 400 ]; do echo failing line $i; i=$((i+1)); done; exit 1")
add_test(NAME meets_first COMMAND sh ${CMAKE_SOURCE_DIR}/meet.sh first second)
add_test(NAME meets_second COMMAND sh ${CMAKE_SOURCE_DIR}/meet.sh second first)
add_test(NAME slow_one COMMAND sleep 4)
add_test(NAME skips_one COMMAND sh -c "echo some noise first; echo 'skipped: no frobnicator on this machine'; exit 77")
set_tests_properties(skips_one PROPERTIES SKIP_RETURN_CODE 77)
END
cmake -S "$project" -B "$project/build" > "$scratch/configure" 2>&1 ||
	{ fail "the fixture does not configure: $(cat "$scratch/configure")"; finish; }

"$src/tools/run-tests" "$project/build" > "$scratch/out" 2>&1 && fail "run-tests passed a failing test"
grep -q 'chatter\|quiet_one' "$scratch/out" && fail "run-tests shows a test that passed: $(cat "$scratch/out")"
for line in 'failing line 0' 'failing line 399'; do
	grep -qx "$line" "$scratch/out" || fail "run-tests does not show the whole output of the failed test (no \"$line\")"
done
grep -q '^83% tests passed, 1 tests failed out of 6$' "$scratch/out" ||
	fail "run-tests does not end with ctest's summary: $(tail -n 5 "$scratch/out")"
grep -qx 'run-tests: skips_one was skipped: no frobnicator on this machine' "$scratch/out" ||
	fail "run-tests does not say why a test was skipped: $(tail -n 5 "$scratch/out")"
passing='loud_one|skips_one'
if [ "$(getconf _NPROCESSORS_ONLN)" -ge 2 ]; then
	grep -q 'meets_' "$scratch/out" && fail "run-tests did not run two tests at once: $(cat "$scratch/out")"
else
	passing='loud_one|skips_one|meets_'
fi

# All passing: a few lines in all.
rm -f "$project/meet/"*
"$src/tools/run-tests" "$project/build" -E "$passing" > "$scratch/out" 2>&1 ||
	fail "run-tests failed on passing tests: $(cat "$scratch/out")"
[ "$(wc -l < "$scratch/out")" -le 6 ] || fail "run-tests says more than a summary when all pass: $(cat "$scratch/out")"

# A run longer than PROGRESS_SECONDS says how far it is.
PROGRESS_SECONDS=1 "$src/tools/run-tests" "$project/build" -R slow_one > "$scratch/out" 2>&1 ||
	fail "run-tests failed on a slow test: $(cat "$scratch/out")"
grep -q '^run-tests: 0 tests done after [0-9]* s$' "$scratch/out" ||
	fail "run-tests says nothing while a slow test runs: $(cat "$scratch/out")"

# The ticker's sleep ends with the run (a period no other test uses, to
# find it by).
PROGRESS_SECONDS=4177 "$src/tools/run-tests" "$project/build" -R quiet_one > "$scratch/out" 2>&1 ||
	fail "run-tests failed on a quick test: $(cat "$scratch/out")"
left=$(pgrep -x -f 'sleep 4177')
if [ -n "$left" ]; then
	fail "run-tests left its ticker's sleep running: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)")"
	kill $left 2>/dev/null
fi

# Listed from a directory of its own that names the build: ctest writes its
# log where it is run, and make test's log in the build is not touched.
mkdir "$scratch/listing"
echo "subdirs(\"$build\")" > "$scratch/listing/CTestTestfile.cmake"
ctest --test-dir "$scratch/listing" -N > "$scratch/names" 2>&1 || fail "ctest -N failed: $(cat "$scratch/names")"
[ -f "$scratch/listing/Testing/Temporary/LastTest.log" ] ||
	fail "the listing wrote its log elsewhere, over make test's in $build, perhaps"
grep '^ *Test *#' "$scratch/names" > "$scratch/tests"
[ -s "$scratch/tests" ] || fail "ctest -N lists no test"
grep -F -e "$src" -e "$build" "$scratch/tests" > "$scratch/with_paths" &&
	fail "test names hold a path: $(head -n 3 "$scratch/with_paths")"

find "$build" \( -name build.ninja -o -name build.make \) -exec grep -l GoogleTestAddTests {} + \
	> "$scratch/discovering" 2>/dev/null
[ -s "$scratch/discovering" ] && fail "a build step runs a test binary to list its tests: $(cat "$scratch/discovering")"
finish
