#!/bin/sh
# tests/support/docs_elsewhere.sh [USER]
#
# The shell-level tests (ctest's labels docs and fleet) once more, on a
# machine set up unlike the one they were written on: run by USER (default nobody), who is
# not root, in a copy of this tree whose path holds a blank, with a TMPDIR
# that holds one too. Run it as root: it makes the copy (what tools/
# install-deps unpacked into .deps/ comes along, so nothing is fetched
# again; the package lists it read do not), hands it to USER, builds there
# what those tests run, and runs them with make test's runner. Exits as the
# runner does.
set -eu
user=${1:-nobody}
[ "$(id -u)" -eq 0 ] || {
	echo "docs_elsewhere.sh: run it as root, to run the tests as $user" >&2
	exit 1
}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/thermal elsewhere.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/a tree"
mkdir "$tree" "$work/tmp dir" "$work/home"
(cd "$src" && tar cf - --exclude './build*' --exclude './.deps/apt-*' .) | (cd "$tree" && tar xf -)
chown -R "$user:$(id -gn "$user")" "$work"
chmod 755 "$work"

echo "docs_elsewhere: the docs tests as $user, in $tree, with TMPDIR=$work/tmp dir"
# shellcheck disable=SC2016 # the user's shell expands them
setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
	env HOME="$work/home" TMPDIR="$work/tmp dir" sh -c '
		cd "$1" &&
		make --no-print-directory configure &&
		cmake --build build --target hidthermal keythermal thermalcapture check_output > build.log 2>&1 ||
			{ cat build.log >&2; exit 1; }
		tools/run-tests build -L "^(docs|fleet)\$"' sh "$tree"
