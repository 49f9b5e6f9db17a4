#!/bin/sh
# install_deps_test.sh SOURCE_DIR
#
# tools/install-deps on made-up machines: a copy of it and its lists runs
# with a PATH of stand-ins for the package tools (apt-get, dpkg-query,
# dpkg-deb, sudo, brew, xcode-select, uname, id), each of which records how
# it was called. On Debian as root, with sudo and without; on macOS with
# Homebrew, without it, as root, without Apple's compiler, asked for the
# reliability checks. For each: the exit status, what it says, and exactly
# the package-tool calls it makes (never sudo on macOS, nothing at all when
# nothing is missing).
set -u
. "$(dirname "$0")/lib.sh"
src=$1

# The real tools the script uses, and nothing else, so that a missing sudo
# or brew is missing here whatever this machine has.
real=$scratch/real
mkdir "$real"
for tool in sh sed awk grep dirname mktemp rm mv mkdir ln cat; do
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
cat > "$fakes/apt-get" <<'END'
#!/bin/sh
echo "${FAKE_VIA_SUDO:+sudo }apt-get $*" >> "$FAKE_CALLS"
[ "$1" != download ] || : > "${2}_1.0_amd64.deb"
END
cat > "$fakes/dpkg-deb" <<'END'
#!/bin/sh
echo "dpkg-deb $1 ${2##*/}" >> "$FAKE_CALLS"
mkdir -p "$3/usr/bin" && echo program > "$3/usr/bin/program-of-${2##*/}"
END
cat > "$fakes/sudo" <<'END'
#!/bin/sh
FAKE_VIA_SUDO=1 exec "$@"
END
cat > "$fakes/brew" <<'END'
#!/bin/sh
if [ "$1" = list ]; then
	for name; do :; done
	case " $FAKE_MISSING " in *" $name "*) exit 1 ;; esac
	exit 0
fi
echo "${FAKE_VIA_SUDO:+sudo }brew $*" >> "$FAKE_CALLS"
END
cat > "$fakes/xcode-select" <<'END'
#!/bin/sh
[ "$FAKE_COMPILER" = yes ]
END
chmod 755 "$fakes"/*

# run TOOLS SYSTEM UID MISSING COMPILER PURPOSE...: install-deps from a fresh
# copy in $scratch/tree, with the stand-ins named in TOOLS (comma-separated);
# its exit status in $status, its messages in $scratch/said, the calls in
# $scratch/calls.
run() {
	tools=$1 system=$2 uid=$3 missing=$4 compiler=$5
	shift 5
	rm -rf "${scratch:?}/tree" "${scratch:?}/bin"
	mkdir -p "$scratch/tree/tools" "$scratch/bin"
	cp -R "$src/tools/install-deps" "$src/tools/deps" "$scratch/tree/tools/"
	for tool in uname id $(echo "$tools" | tr ',' ' '); do
		ln -s "$fakes/$tool" "$scratch/bin/$tool"
	done
	: > "$scratch/calls"
	(cd "$scratch/tree" && env -i PATH="$scratch/bin:$real" FAKE_CALLS="$scratch/calls" \
		FAKE_SYSTEM="$system" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_COMPILER="$compiler" \
		sh tools/install-deps "$@") > "$scratch/out" 2> "$scratch/said"
	status=$?
	[ ! -s "$scratch/out" ] || fail "install-deps $* wrote to standard output: $(cat "$scratch/out")"
}

debian=dpkg-query,apt-get,dpkg-deb
apt_install="apt-get install -y -qq --no-install-recommends"
while IFS='|' read -r case tools system uid missing compiler purposes want_status want_said want_calls; do
	# shellcheck disable=SC2086
	run "$tools" "$system" "$uid" "$missing" "$compiler" $purposes
	calls=$(tr '\n' ';' < "$scratch/calls" | sed 's/;$//')
	said=$(cat "$scratch/said")
	[ "$status" = "$want_status" ] || fail "$case: exit $status, not $want_status ($said)"
	[ "$said" = "$want_said" ] || fail "$case: says '$said', not '$want_said'"
	[ "$calls" = "$want_calls" ] || fail "$case: calls '$calls', not '$want_calls'"
done <<END
Debian, nothing missing|$debian,sudo|Linux|1000|||build test check bench|0||
Debian as root|$debian|Linux|0|jq ruby||test|0|install-deps: installing jq ruby (for the test suite) with apt-get|apt-get update -qq;$apt_install jq ruby
Debian with sudo|$debian,sudo|Linux|1000|cmake libgtest-dev||build test|0|install-deps: installing cmake libgtest-dev (for building and the test suite) with apt-get|sudo apt-get update -qq;sudo $apt_install cmake libgtest-dev
Debian, a package of two lists|$debian|Linux|0|valgrind||check bench|0|install-deps: installing valgrind (for the reliability checks and the benchmark) with apt-get|apt-get update -qq;$apt_install valgrind
Debian without root or sudo|$debian|Linux|1000|libgtest-dev||test|1|install-deps: missing: libgtest-dev (for the test suite), and installing needs root: as root, run apt-get install libgtest-dev|
Debian, a program to unpack, without root|$debian|Linux|1000|prometheus-node-exporter||test|0|install-deps: unpacking prometheus-node-exporter into .deps/ (for the test suite) with apt-get download and dpkg-deb; installing would start a service|apt-get download prometheus-node-exporter;dpkg-deb -x prometheus-node-exporter_1.0_amd64.deb
Debian, an unknown purpose|$debian|Linux|0|||tests|1|install-deps: unknown purpose 'tests' (build, test, check or bench)|
macOS, nothing missing|brew,xcode-select,sudo|Darwin|501||yes|build test bench|0||
macOS, formulae missing|brew,xcode-select,sudo|Darwin|501|googletest ruby hyperfine|yes|test bench|0|install-deps: installing googletest ruby hyperfine (for the test suite and the benchmark) with brew|brew install googletest ruby hyperfine
macOS as root|brew,xcode-select,sudo|Darwin|0|googletest|yes|test|1|install-deps: missing: googletest (for the test suite): run this as your own user; Homebrew does not run as root|
macOS, no compiler|brew,xcode-select|Darwin|501||no|build|1|install-deps: no compiler: install Apple's Command Line Tools with "xcode-select --install", then run this again|
macOS, the reliability checks|brew,xcode-select|Darwin|501||yes|build check|1|install-deps: the reliability checks run on Linux only (they drive the simulated machine)|
END

# Without Homebrew on a Mac it names what to install (skipped where a real
# Homebrew sits in its usual place, which the script would find).
if [ -e /opt/homebrew/bin/brew ] || [ -e /usr/local/bin/brew ]; then
	echo "skipped: macOS without Homebrew (this machine has Homebrew in its usual place)"
else
	run xcode-select Darwin 501 "" yes test
	[ "$status" = 1 ] || fail "macOS without Homebrew: exit $status, not 1"
	[ "$(cat "$scratch/said")" = "install-deps: missing: googletest node_exporter prometheus ruby (for the test suite), and there is no Homebrew here: install those by hand, or install Homebrew (https://brew.sh) and run this again" ] ||
		fail "macOS without Homebrew says: $(cat "$scratch/said")"
fi

# The unpacked program is linked from .deps/bin, and a second run finds it.
run "$debian" Linux 1000 prometheus-node-exporter "" test
program=$scratch/tree/.deps/bin/program-of-prometheus-node-exporter_1.0_amd64.deb
[ "$(cat "$program" 2>/dev/null)" = program ] || fail "the unpacked program is not linked from .deps/bin"
(cd "$scratch/tree" && env -i PATH="$scratch/bin:$real" FAKE_CALLS="$scratch/calls" FAKE_SYSTEM=Linux \
	FAKE_UID=1000 FAKE_MISSING=prometheus-node-exporter sh tools/install-deps test) > "$scratch/out" 2>&1 ||
	fail "a second run after unpacking failed: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "a second run after unpacking says: $(cat "$scratch/out")"
[ "$(wc -l < "$scratch/calls")" -eq 2 ] || fail "a second run after unpacking calls: $(cat "$scratch/calls")"
finish
