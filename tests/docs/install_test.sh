#!/bin/sh
# install_test.sh SOURCE_DIR CHECK_OUTPUT SIMULATED
#
# make install and make uninstall, as a user runs them, on a build of their
# own: staged under DESTDIR, install puts exactly the three programs into
# PREFIX/bin and their manual pages into PREFIX/share/man/man1 (PREFIX
# defaults to /usr/local), and uninstall removes exactly those files. With
# SIMULATED=1 (programs built against the simulated machine), a plain install
# refuses in one line and installs nothing, and THERMAL_INSTALL_SIMULATED=1
# installs the simulator too, in PREFIX/lib/thermal-probes, where the
# programs find it relative to themselves: the staged tree runs after it and
# the build are moved. Uninstall refuses in one line, and leaves no
# directory of the simulator's.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 check_output=$2 simulated=$3
need make cmake

# Only what this test passes reaches the Makefile: no options of an outer make.
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR PREFIX THERMAL_INSTALL_SIMULATED BUILD CMAKE_FLAGS
build=$scratch/build
mk() { make -s -C "$src" BUILD="$build" CMAKE_FLAGS=-DTHERMAL_TESTS=OFF "$@"; }

mk build > "$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "make build failed"; finish; }

optin=
if [ "$simulated" = 1 ]; then
	stage=$scratch/refused
	mk install DESTDIR="$stage" > "$scratch/out" 2> "$scratch/err"
	status=$?
	[ "$status" -ne 0 ] || fail "a plain make install of simulated programs succeeded"
	grep -q 'refusing to install hidthermal, keythermal and thermalcapture: they were built against the simulated machine, not macOS' "$scratch/err" ||
		fail "a plain make install does not say why it refuses: $(cat "$scratch/err")"
	[ "$(wc -l < "$scratch/err")" -eq 1 ] || fail "a plain make install refuses in more than one line: $(cat "$scratch/err")"
	[ -z "$(find "$stage" ! -type d 2>/dev/null)" ] ||
		fail "a refused make install installed: $(find "$stage" ! -type d)"
	[ ! -e "$build/install_manifest.txt" ] || fail "a refused make install wrote a manifest"
	optin=THERMAL_INSTALL_SIMULATED=1
fi

# A place the user may not write to (/usr/local, without sudo) is refused
# in one line that says what to do, before anything is installed. Root may
# write anywhere, so this is seen only as another user (tests/support/
# docs_elsewhere.sh runs this test as one).
if [ "$(id -u)" -ne 0 ]; then
	locked=$scratch/locked
	mkdir "$locked" && chmod 555 "$locked"
	mk install DESTDIR="$locked" $optin > "$scratch/out" 2> "$scratch/err" &&
		fail "make install into a directory the user may not write to succeeded"
	{ [ "$(wc -l < "$scratch/err")" -eq 1 ] && grep -q "make install: $locked is not writable by you; run sudo make install, or make install PREFIX=.*/[.]local" "$scratch/err"; } ||
		fail "make install into a directory the user may not write to says: $(cat "$scratch/err")"
	[ ! -e "$build/install_manifest.txt" ] || fail "a refused make install wrote a manifest"
	chmod 755 "$locked"
fi

# staged_files STAGE: the files and links under STAGE, with their modes.
staged_files() {
	(cd "$1" && find . ! -type d | sort | while IFS= read -r f; do
		printf '%s %s\n' "$(ls -ld "$f" | cut -c1-10)" "${f#.}"
	done)
}

for prefix in default /opt/thermal; do
	stage=$scratch/stage-$(basename "$prefix")
	if [ "$prefix" = default ]; then
		root=/usr/local
		mk install DESTDIR="$stage" $optin > "$scratch/out" 2> "$scratch/err"
	else
		root=$prefix
		mk install DESTDIR="$stage" PREFIX="$prefix" $optin > "$scratch/out" 2> "$scratch/err"
	fi || { fail "make install (PREFIX $prefix) failed: $(cat "$scratch/err")"; continue; }

	cat > "$scratch/expected" <<END
-rw-r--r-- $root/share/man/man1/hidthermal.1
-rw-r--r-- $root/share/man/man1/keythermal.1
-rw-r--r-- $root/share/man/man1/thermalcapture.1
-rwxr-xr-x $root/bin/hidthermal
-rwxr-xr-x $root/bin/keythermal
-rwxr-xr-x $root/bin/thermalcapture
END
	[ "$simulated" = 1 ] && echo "-rw-r--r-- $root/lib/thermal-probes/libthermal_sim.so" >> "$scratch/expected"
	sort -k2 "$scratch/expected" > "$scratch/expected.sorted"
	staged_files "$stage" | sort -k2 > "$scratch/staged"
	if ! cmp -s "$scratch/expected.sorted" "$scratch/staged"; then
		fail "make install (PREFIX $prefix) did not install exactly the expected files (< expected, > installed):"
		diff "$scratch/expected.sorted" "$scratch/staged" >&2
		continue
	fi
	for page in hidthermal.1 keythermal.1 thermalcapture.1; do
		cmp -s "$src/docs/$page" "$stage$root/share/man/man1/$page" ||
			fail "the installed $page is not docs/$page"
	done
	# The installed programs run and print their line, needing nothing of
	# the build or of where they were staged.
	{ mv "$build" "$build.away" && mv "$stage" "$stage.moved"; } || fail "cannot move the build and the stage"
	moved=$stage.moved$root/bin
	"$moved/hidthermal" | "$check_output" hid || fail "the installed hidthermal printed no valid line"
	"$moved/keythermal" | "$check_output" smc || fail "the installed keythermal printed no valid line"
	"$moved/thermalcapture" | grep -q '^smc service=' || fail "the installed thermalcapture wrote no profile"
	{ mv "$build.away" "$build" && mv "$stage.moved" "$stage"; } || fail "cannot move the build and the stage back"

	# Uninstall without the install's DESTDIR finds nothing, and keeps the
	# record; with it, uninstall removes what install put, and nothing else.
	mk uninstall > "$scratch/out" 2> "$scratch/err" &&
		fail "make uninstall without the install's DESTDIR succeeded"
	{ [ "$(wc -l < "$scratch/err")" -eq 1 ] && grep -q "give the DESTDIR that the install was given" "$scratch/err"; } ||
		fail "make uninstall without the install's DESTDIR says: $(cat "$scratch/err")"
	touch "$stage$root/bin/other-program"
	mk uninstall DESTDIR="$stage" > "$scratch/out" 2> "$scratch/err" || fail "make uninstall (PREFIX $prefix) failed: $(cat "$scratch/err")"
	left=$(staged_files "$stage")
	[ "$left" = "-rw-r--r-- $root/bin/other-program" ] ||
		fail "after make uninstall (PREFIX $prefix) the stage holds: $left"
	[ ! -e "$stage$root/lib/thermal-probes" ] ||
		fail "after make uninstall (PREFIX $prefix) lib/thermal-probes is left"
done

# With nothing installed, uninstall says so and fails.
mk uninstall > "$scratch/out" 2> "$scratch/err" && fail "make uninstall with nothing installed succeeded"
{ [ "$(wc -l < "$scratch/err")" -eq 1 ] && grep -q 'make uninstall: nothing to uninstall: ' "$scratch/err"; } ||
	fail "make uninstall with nothing installed says: $(cat "$scratch/err")"
finish
