#!/bin/sh
# install_deps_test.sh SOURCE_DIR
#
# tools/install-deps, and the setup of make run and make test, on made-up
# machines: a copy of the tree's Makefile, install-deps and its lists runs
# with a PATH of stand-ins for the package tools (apt-get, dpkg-query,
# dpkg-deb, sudo, npm, brew, xcode-select, uname, id) and, on the Macs, for
# cmake and ctest, each of which records how it was called. On Debian as
# root, with sudo and without; on macOS with Homebrew on the PATH, with it
# only where its installer leaves it, without it, as root, without Apple's
# compiler, asked for the reliability checks. For each: the exit status,
# what it says, and exactly the calls it makes (never sudo on macOS, nothing
# at all when nothing is missing, no install that is then not found).
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1

# The real tools the scripts use (install-deps, and make test's runner),
# and nothing else, so that a missing sudo or brew is missing here whatever
# this machine has.
real=$scratch/real
mkdir "$real"
for tool in sh sed awk grep head dirname mktemp rm mv mkdir ln cat env cp chmod tr make bash getconf; do
	path=$(command -v "$tool") || { fail "$tool is not installed"; finish; }
	ln -s "$path" "$real/$tool"
done

# Stand-ins. FAKE_MISSING names the packages or formulae not installed;
# calls are appended to $FAKE_CALLS, one a line.
fakes=$scratch/fakes
mkdir "$fakes"
cat > "$fakes/uname" <<'END'
#!/bin/sh
echo "$FAKE_SYSTEM"
END
cat > "$fakes/id" <<'END'
#!/bin/sh
echo "$FAKE_UID"
END
cat > "$fakes/dpkg-query" <<'END'
#!/bin/sh
for name; do :; done
case " $FAKE_MISSING " in *" $name "*) exit 1 ;; esac
echo 'install ok installed'
END
# apt-get, as the real one does, talks on standard output and standard
# error while it works; FAKE_FAIL names a package it cannot find. Its
# sources are one Debian mirror's (update --print-uris); options (-o) are
# recorded, and the lists of another suite that they name, read.
cat > "$fakes/apt-get" <<'END'
#!/bin/sh
echo "${FAKE_VIA_SUDO:+sudo }apt-get $*" | sed "s|${FAKE_TREE:-/nowhere}|TREE|g" >> "$FAKE_CALLS"
while [ "$1" = -o ]; do
	case $2 in Dir::State::Lists=*) lists=${2#*=} && mkdir -p "$lists" && cp "${lists%/lists}/sources.list" "$lists/read" ;; esac
	shift 2
done
if [ "$*" = "update --print-uris" ]; then
	echo "'http://mirror.invalid/debian/dists/bookworm/InRelease' mirror.invalid_debian_dists_bookworm_InRelease 0"
	echo "'http://mirror.invalid/debian/dists/bookworm-updates/InRelease' mirror.invalid_debian_dists_bookworm-updates_InRelease 0"
	exit 0
fi
echo "Reading package lists..."
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
for name; do
	if [ "$name" = "${FAKE_FAIL:-}" ]; then
		echo "E: Unable to locate package $name" >&2
		exit 100
	fi
done
[ "$1" != download ] || : > "${2}_1.0_amd64.deb"
# Unless told to be noninteractive, a package's configuration may ask a
# question, which with the output kept back nobody sees: it fails here.
if [ "$1" = install ] && [ "${DEBIAN_FRONTEND:-}" != noninteractive ]; then
	echo "Configuring tzdata: Geographic area:" >&2
	exit 1
fi
END
# npm install --prefix DIR ... NAME@VERSION...: the package's package.json
# and a program in DIR/node_modules/.bin.
cat > "$fakes/npm" <<'END'
#!/bin/sh
echo "npm $*" | sed "s|$FAKE_TREE|TREE|g" >> "$FAKE_CALLS"
echo "added 3 packages in 9s"
prefix=$3
for spec; do :; done
for spec; do
	case $spec in @*@* | [!-]*@*) ;; *) continue ;; esac
	name=${spec%@*} version=${spec##*@}
	mkdir -p "$prefix/node_modules/$name" "$prefix/node_modules/.bin"
	printf '{\n  "name": "%s",\n  "version": "%s"\n}\n' "$name" "$version" > "$prefix/node_modules/$name/package.json"
	echo program > "$prefix/node_modules/.bin/${name##*/}"
done
END
cat > "$fakes/dpkg-deb" <<'END'
#!/bin/sh
echo "dpkg-deb $1 ${2##*/}" >> "$FAKE_CALLS"
mkdir -p "$3/usr/bin" && echo program > "$3/usr/bin/program-of-${2##*/}"
END
# sudo, as the real one does by default (env_reset), passes no
# DEBIAN_FRONTEND on to the command.
cat > "$fakes/sudo" <<'END'
#!/bin/sh
unset DEBIAN_FRONTEND
FAKE_VIA_SUDO=1 exec "$@"
END
# brew install puts cmake and ctest stand-ins into its prefix's bin, and
# GoogleTest's CMake files where CMake looks for a package under a prefix.
cat > "$fakes/brew" <<'END'
#!/bin/sh
if [ "$1" = list ]; then
	for name; do :; done
	case " $FAKE_MISSING " in *" $name "*) exit 1 ;; esac
	exit 0
fi
echo "${FAKE_VIA_SUDO:+sudo }brew $*" >> "$FAKE_CALLS"
echo "==> Pouring cmake--4.1.2.arm64_tahoe.bottle.tar.gz"
prefix=$(cd "$(dirname "$0")/.." && pwd)
for name; do
	case $name in
	cmake) cp "$FAKE_TOOLS/cmake" "$FAKE_TOOLS/ctest" "$prefix/bin/" ;;
	googletest) mkdir -p "$prefix/lib/cmake/GTest" ;;
	esac
done
END
# cmake and ctest as make calls them. A configure (-S . -B DIR) says whether
# it finds GoogleTest as CMake would: under a prefix in CMAKE_PREFIX_PATH,
# or above a bin directory on the PATH.
cat > "$fakes/cmake" <<'END'
#!/bin/sh
case $1 in
-S)
	build=build gtest=not-found generator=
	while [ $# -gt 0 ]; do
		[ "$1" != -B ] || build=$2
		[ "$1" != -G ] || generator=$2
		shift
	done
	for prefix in $(echo "${CMAKE_PREFIX_PATH:-}:$PATH" | tr ':' ' '); do
		[ ! -d "${prefix%/bin}/lib/cmake/GTest" ] || gtest=found
	done
	echo "cmake configure (GoogleTest $gtest)${generator:+ -G $generator}" >> "$FAKE_CALLS"
	mkdir -p "$build"
	suite=no-gtest
	[ "$gtest" = not-found ] || suite=built
	echo "THERMAL_TEST_SUITE:INTERNAL=$suite" > "$build/CMakeCache.txt"
	;;
--build)
	echo "cmake --build" >> "$FAKE_CALLS"
	mkdir -p "$2/bin"
	for probe in hidthermal keythermal; do
		printf '#!/bin/sh\necho "%s line"\n' "$probe" > "$2/bin/$probe"
		chmod 755 "$2/bin/$probe"
	done
	;;
*) echo "cmake $*" >> "$FAKE_CALLS" ;;
esac
END
cat > "$fakes/ctest" <<'END'
#!/bin/sh
echo ctest >> "$FAKE_CALLS"
END
cat > "$fakes/xcode-select" <<'END'
#!/bin/sh
[ "$FAKE_COMPILER" = yes ]
END
cat > "$fakes/sw_vers" <<'END'
#!/bin/sh
[ "$1" = -productVersion ] && echo "${FAKE_MACOS:-26.1}"
END
chmod 755 "$fakes"/*

# run TOOLS SYSTEM UID MISSING COMPILER PURPOSE...: install-deps from a fresh
# copy in $scratch/tree, with the stand-ins named in TOOLS (comma-separated),
# where brew-off-path puts brew under $plain/homebrew instead, named only
# in BREW_PLACES, and npm-done leaves the npm packages of the lists in
# .deps/npm as a past run would; apt-get fails for the package in $fail_on.
# Its exit status in $status, its messages in $scratch/said, the calls in
# $scratch/calls.
fail_on='' no_install=''
fresh_tree() {
	rm -rf "${scratch:?}/tree" "${scratch:?}/bin" "${plain:?}/homebrew"
	mkdir -p "$scratch/tree/tools" "$scratch/bin" "$plain/homebrew/bin"
	cp -R "$src/Makefile" "$scratch/tree/"
	cp -R "$src/tools/install-deps" "$src/tools/run-tests" "$src/tools/lib.sh" "$src/tools/deps" \
		"$scratch/tree/tools/"
	: > "$scratch/calls"
}
run() {
	tools=$1 system=$2 uid=$3 missing=$4 compiler=$5
	shift 5
	fresh_tree
	# What comes from another suite was unpacked by a past run, unless
	# MISSING names it as SUITE/NAME.
	sed 's/#.*//' "$scratch"/tree/tools/deps/*.apt | while read -r name how suite; do
		[ "$how" = unpack ] && [ -n "$suite" ] || continue
		case " $missing " in *" $suite/$name "*) continue ;; esac
		mkdir -p "$scratch/tree/.deps/$suite/$name"
	done
	for tool in uname id $(echo "$tools" | tr ',' ' '); do
		case $tool in
		brew-off-path) cp "$fakes/brew" "$plain/homebrew/bin/brew" ;;
		npm-done)
			sed 's/#.*//' "$scratch"/tree/tools/deps/*.npm | while read -r name version; do
				[ -n "$name" ] || continue
				mkdir -p "$scratch/tree/.deps/npm/node_modules/$name"
				printf '{\n  "name": "%s",\n  "version": "%s"\n}\n' "$name" "$version" \
					> "$scratch/tree/.deps/npm/node_modules/$name/package.json"
			done
			;;
		*) ln -s "$fakes/$tool" "$scratch/bin/$tool" ;;
		esac
	done
	(cd "$scratch/tree" && env -i PATH="$scratch/bin:$real" FAKE_CALLS="$scratch/calls" \
		FAKE_SYSTEM="$system" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_COMPILER="$compiler" \
		FAKE_FAIL="$fail_on" FAKE_TREE="$scratch/tree" FAKE_TOOLS="$fakes" \
		THERMAL_NO_INSTALL="$no_install" \
		BREW_PLACES="$plain/nowhere $plain/homebrew" \
		sh tools/install-deps "$@") > "$scratch/out" 2> "$scratch/said"
	status=$?
	[ ! -s "$scratch/out" ] || fail "install-deps $* wrote to standard output: $(cat "$scratch/out")"
}

debian=dpkg-query,apt-get,dpkg-deb,npm-done
mac=brew,xcode-select,sudo
apt_install="apt-get install -y -qq --no-install-recommends"
npm_install="npm install --prefix TREE/.deps/npm --save-exact --no-audit --no-fund"
validator="@action-validator/cli@0.6.0 @action-validator/core@0.6.0"
test_formulae=$(sed -n 's/^brew "\([^"]*\)".*/\1/p' "$src/tools/deps/test.Brewfile" | tr '\n' ' ' | sed 's/ $//')
unstable="-o Dir::Etc::SourceList=TREE/.deps/apt-unstable/sources.list -o Dir::Etc::SourceParts=TREE/.deps/apt-unstable/parts -o Dir::State::Lists=TREE/.deps/apt-unstable/lists -o Dir::Cache=TREE/.deps/apt-unstable/cache"
eval_line="eval \"\$($plain/homebrew/bin/brew shellenv)\""
# Each line of standard input, a case: its name, then run's arguments, then
# the exit status, messages and calls wanted.
check_cases() {
	while IFS='|' read -r case tools system uid missing compiler purposes want_status want_said want_calls; do
		# shellcheck disable=SC2086
		run "$tools" "$system" "$uid" "$missing" "$compiler" $purposes
		calls=$(tr '\n' ';' < "$scratch/calls" | sed 's/;$//')
		said=$(cat "$scratch/said")
		[ "$status" = "$want_status" ] || fail "$case: exit $status, not $want_status ($said)"
		[ "$said" = "$want_said" ] || fail "$case: says '$said', not '$want_said'"
		[ "$calls" = "$want_calls" ] || fail "$case: calls '$calls', not '$want_calls'"
	done
}
check_cases <<END
Debian, nothing missing|$debian,sudo|Linux|1000|||build test check bench|0||
Debian as root|$debian|Linux|0|jq ruby||test|0|install-deps: installing jq ruby (for the test suite) with apt-get|apt-get update -qq;$apt_install jq ruby
Debian with sudo|$debian,sudo|Linux|1000|cmake libgtest-dev||build test|0|install-deps: installing cmake (for building), libgtest-dev (for the test suite) with apt-get|sudo apt-get update -qq;sudo $apt_install cmake libgtest-dev
Debian, a package of two lists|$debian|Linux|0|valgrind hyperfine||check bench|0|install-deps: installing valgrind (for the reliability checks and the benchmark), hyperfine (for the benchmark) with apt-get|apt-get update -qq;$apt_install valgrind hyperfine
Debian without root or sudo|$debian|Linux|1000|libgtest-dev||test|1|install-deps: missing: libgtest-dev (for the test suite), and installing needs root: as root, run apt-get install libgtest-dev|
Debian, a program to unpack, without root|$debian|Linux|1000|prometheus-node-exporter||test|0|install-deps: unpacking prometheus-node-exporter (for the test suite) into .deps/ with apt-get download and dpkg-deb; installing would start a service or mix in another suite|apt-get download prometheus-node-exporter;dpkg-deb -x prometheus-node-exporter_1.0_amd64.deb
Debian, a program of another suite, without root|$debian|Linux|1000|unstable/promtool||test|0|install-deps: unpacking unstable/promtool (for the test suite) into .deps/ with apt-get download and dpkg-deb; installing would start a service or mix in another suite|apt-get update --print-uris;apt-get $unstable update;apt-get $unstable download promtool;dpkg-deb -x promtool_1.0_amd64.deb
Debian, the checks' npm packages, without root|dpkg-query,apt-get,npm|Linux|1000|||check|0|install-deps: installing $validator (for the reliability checks) into .deps/npm with npm|$npm_install $validator
Debian, a package present as a program of its name|$debian,sudo|Linux|1000|cmake sh||build|0|install-deps: installing cmake (for building) with apt-get|sudo apt-get update -qq;sudo $apt_install cmake
Linux without apt|sudo|Linux|1000|||build|0|install-deps: no apt here to check packages with; needed, by their Debian names: cmake g++ make (for building)|
Debian, an unknown purpose|$debian|Linux|0|||tests|1|install-deps: unknown purpose 'tests' (build, test, check or bench)|
macOS, nothing missing|$mac|Darwin|501||yes|build test bench|0||
macOS, formulae missing|$mac|Darwin|501|googletest ruby hyperfine|yes|test bench|0|install-deps: installing googletest ruby (for the test suite), hyperfine (for the benchmark) with brew|brew install googletest ruby hyperfine
macOS, Homebrew off the PATH, nothing missing|brew-off-path,xcode-select|Darwin|501||yes|build test|0||
macOS, Homebrew off the PATH, a formula missing|brew-off-path,xcode-select|Darwin|501|cmake|yes|build|1|install-deps: missing: cmake (for building), and Homebrew is not on the PATH: run $eval_line, then this again|
macOS without Homebrew|xcode-select|Darwin|501||yes|test|1|install-deps: missing: $test_formulae (for the test suite), and there is no Homebrew here: install those by hand, or install Homebrew (https://brew.sh) and run this again|
macOS as root|$mac|Darwin|0|googletest|yes|test|1|install-deps: missing: googletest (for the test suite): run this as your own user; Homebrew does not run as root|
macOS, no compiler|brew,xcode-select|Darwin|501||no|build|1|install-deps: no compiler: install Apple's Command Line Tools with "xcode-select --install", then run this again|
macOS, the reliability checks|brew,xcode-select|Darwin|501||yes|build check|1|install-deps: the reliability checks run on Linux only (they drive the simulated machine)|
END

# THERMAL_NO_INSTALL=1: nothing installed and nothing called; what is
# missing, with the commands, and a failure if anything is.
no_install=1 nothing=
no_install_debian="install-deps: THERMAL_NO_INSTALL=1, so nothing is installed; missing: cmake (for building), prometheus-node-exporter unstable/promtool (for the test suite)
  apt-get install cmake    (as root)
  tools/install-deps build test    (unpacks prometheus-node-exporter unstable/promtool into .deps/, as any user)"
no_install_npm="install-deps: THERMAL_NO_INSTALL=1, so nothing is installed; missing: $validator (for the reliability checks)
  npm install --prefix .deps/npm --save-exact $validator"
no_install_mac="install-deps: THERMAL_NO_INSTALL=1, so nothing is installed; missing: googletest (for the test suite)
  brew install googletest"
while IFS='|' read -r case tools system uid missing compiler purposes want_status want_said; do
	# shellcheck disable=SC2086
	run "$tools" "$system" "$uid" "$missing" "$compiler" $purposes
	said=$(cat "$scratch/said")
	[ "$status" = "$want_status" ] || fail "$case: exit $status, not $want_status ($said)"
	[ "$said" = "$(eval "echo \"\$$want_said\"")" ] || fail "$case: says '$said'"
	[ ! -s "$scratch/calls" ] || fail "$case: calls $(cat "$scratch/calls")"
done <<END
Debian, nothing missing, installing nothing|$debian,sudo|Linux|1000|||build test|0|nothing
Debian, packages missing, installing nothing|$debian,sudo|Linux|0|cmake prometheus-node-exporter unstable/promtool||build test|1|no_install_debian
Debian, npm packages missing, installing nothing|dpkg-query,apt-get,npm|Linux|1000|||check|1|no_install_npm
macOS, a formula missing, installing nothing|$mac|Darwin|501|googletest|yes|test|1|no_install_mac
END
no_install=

# What the package manager says while it works is kept back; when it fails,
# its errors are shown.
fail_on=jq
run "$debian" Linux 0 "jq" "" test
fail_on=''
said=$(cat "$scratch/said")
[ "$status" = 1 ] || fail "apt-get failing: exit $status, not 1"
case $said in
"install-deps: installing jq (for the test suite) with apt-get"*"E: Unable to locate package jq"*"install-deps: apt-get install failed") ;;
*) fail "apt-get failing: says '$said'" ;;
esac

# The unpacked program is linked from .deps/bin, and a second run finds it.
run "$debian" Linux 1000 prometheus-node-exporter "" test
program=$scratch/tree/.deps/bin/program-of-prometheus-node-exporter_1.0_amd64.deb
[ "$(cat "$program" 2>/dev/null)" = program ] || fail "the unpacked program is not linked from .deps/bin"
(cd "$scratch/tree" && env -i PATH="$scratch/bin:$real" FAKE_CALLS="$scratch/calls" FAKE_SYSTEM=Linux \
	FAKE_UID=1000 FAKE_MISSING=prometheus-node-exporter sh tools/install-deps test) > "$scratch/out" 2>&1 ||
	fail "a second run after unpacking failed: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "a second run after unpacking says: $(cat "$scratch/out")"
[ "$(wc -l < "$scratch/calls")" -eq 2 ] || fail "a second run after unpacking calls: $(cat "$scratch/calls")"

# A program of another suite is linked from that suite's bin, from a
# package list of its own that names the machine's mirror and is checked
# against Debian's keyring.
run "$debian" Linux 1000 unstable/promtool "" test
program=$scratch/tree/.deps/unstable/bin/program-of-promtool_1.0_amd64.deb
[ "$(cat "$program" 2>/dev/null)" = program ] || fail "the program of the unstable suite is not linked from .deps/unstable/bin"
[ ! -e "$scratch/tree/.deps/bin/program-of-promtool_1.0_amd64.deb" ] ||
	fail "the program of the unstable suite is linked from .deps/bin, beside Debian 12's"
want="deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.invalid/debian unstable main"
[ "$(cat "$scratch/tree/.deps/apt-unstable/lists/read" 2>/dev/null)" = "$want" ] ||
	fail "the unstable suite's package list is read from: $(cat "$scratch/tree/.deps/apt-unstable/lists/read" 2>&1)"

# So are the npm packages' programs, and a second run finds the packages.
run dpkg-query,apt-get,npm Linux 1000 "" "" check
[ "$(cat "$scratch/tree/.deps/bin/cli" 2>/dev/null)" = program ] || fail "the npm program is not linked from .deps/bin"
(cd "$scratch/tree" && env -i PATH="$scratch/bin:$real" FAKE_CALLS="$scratch/calls" FAKE_SYSTEM=Linux \
	FAKE_UID=1000 FAKE_MISSING='' sh tools/install-deps check) > "$scratch/out" 2>&1 ||
	fail "a second run after npm failed: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "a second run after npm says: $(cat "$scratch/out")"
[ "$(wc -l < "$scratch/calls")" -eq 1 ] || fail "a second run after npm calls: $(cat "$scratch/calls")"

# make run and make test on made-up Macs: Homebrew on the PATH, Homebrew
# only where its installer leaves it, no Homebrew. Each either gets what it
# installed to work (cmake called, GoogleTest found by the configure) or
# stops before installing anything; never installs and then fails.
# on_mac BREW TARGET MISSING: BREW is path, off-path or none.
on_mac() {
	brew=$1 target=$2 missing=$3
	fresh_tree
	for tool in uname id xcode-select sw_vers; do
		ln -s "$fakes/$tool" "$scratch/bin/$tool"
	done
	path=$scratch/bin:$real
	places=$plain/nowhere
	case $brew in
	path) path=$scratch/bin:$plain/homebrew/bin:$real ;;
	off-path) places=$plain/homebrew ;;
	esac
	[ "$brew" = none ] || cp "$fakes/brew" "$plain/homebrew/bin/brew"
	# What is not missing is installed already.
	case " $missing " in *" cmake "*) ;; *) cp "$fakes/cmake" "$fakes/ctest" "$plain/homebrew/bin/" ;; esac
	case " $missing " in *" googletest "*) ;; *) mkdir -p "$plain/homebrew/lib/cmake/GTest" ;; esac
	[ -z "${with_ninja:-}" ] || printf '#!/bin/sh\n' > "$plain/homebrew/bin/ninja"
	chmod +x "$plain/homebrew/bin/"* 2>/dev/null
	(cd "$scratch/tree" && env -i PATH="$path" FAKE_CALLS="$scratch/calls" FAKE_SYSTEM=Darwin \
		FAKE_UID=501 FAKE_MISSING="$missing" FAKE_COMPILER=yes FAKE_TOOLS="$fakes" \
		FAKE_MACOS="${macos:-}" make "$target" BREW_PLACES="$places") > "$scratch/out" 2> "$scratch/said"
	status=$?
	calls=$(tr '\n' ';' < "$scratch/calls" | sed 's/;$//')
}
while IFS='|' read -r brew target missing; do
	case="make $target, Homebrew $brew, $missing missing"
	on_mac "$brew" "$target" "$missing"
	[ "$status" = 0 ] || fail "$case: exit $status ($(cat "$scratch/said"); calls: $calls)"
	case $calls in
	"brew install $missing;cmake configure"*) ;;
	*) fail "$case: calls '$calls', not first brew install $missing, then a configure" ;;
	esac
	case $target in
	run) { grep -q "hidthermal line" "$scratch/out" && grep -q "keythermal line" "$scratch/out"; } ||
		fail "$case: the probes did not run: $(cat "$scratch/out")" ;;
	test)
		case $calls in *"GoogleTest not-found"*) fail "$case: a configure missed GoogleTest: $calls" ;; esac
		case $calls in *";ctest") ;; *) fail "$case: ctest did not run last: $calls" ;; esac
		;;
	esac
done <<END
path|run|cmake
path|test|cmake googletest
off-path|run|cmake
off-path|test|cmake googletest
END
for target in run test; do
	on_mac none "$target" cmake
	[ "$status" != 0 ] || fail "make $target without Homebrew and cmake: exit 0"
	grep -q 'there is no Homebrew here' "$scratch/said" ||
		fail "make $target without Homebrew and cmake says: $(cat "$scratch/said")"
	[ -z "$calls" ] || fail "make $target without Homebrew and cmake calls: $calls"
done

# Homebrew's ninja, off the PATH with the rest of Homebrew, is found at the
# first configure as make puts Homebrew's prefix on the PATH.
with_ninja=1
on_mac off-path run ""
with_ninja=
case $calls in
*"cmake configure (GoogleTest found) -G Ninja"*) ;;
*) fail "make run, Homebrew and its ninja off the PATH: the configure does not use ninja: $calls" ;;
esac

# A Mac older than macOS 26, where the programs would not start: make run
# and make test stop in one line, before installing or building anything.
macos=15.5
for target in run test; do
	on_mac path "$target" cmake
	[ "$status" != 0 ] || fail "make $target on macOS 15.5: exit 0"
	{ [ "$(wc -l < "$scratch/said")" -eq 1 ] &&
		grep -q 'need macOS 26 or later, and this Mac runs macOS 15.5' "$scratch/said"; } ||
		fail "make $target on macOS 15.5 says: $(cat "$scratch/said")"
	[ -z "$calls" ] || fail "make $target on macOS 15.5 calls: $calls"
done
macos=
finish
