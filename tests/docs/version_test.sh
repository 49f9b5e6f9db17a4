#!/bin/sh
# version_test.sh SOURCE_DIR VERSION
#
# The project's version, set once in CMake's project(), is the one every
# place shows: the footer of each manual page (".Os thermal-probes VERSION"),
# the README's "Version" line and the newest release in CHANGELOG.md.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1 version=$2
case $version in
[0-9]*.[0-9]*.[0-9]*) ;;
*) fail "CMake's project version is '$version', not MAJOR.MINOR.PATCH"; finish ;;
esac

for page in "$src"/docs/*.1; do
	os=$(grep '^\.Os' "$page")
	[ "$os" = ".Os thermal-probes $version" ] ||
		fail "$(basename "$page") has '$os', not '.Os thermal-probes $version'"
done

shown=$(sed -n 's/^Version \([^ ;,]*\).*/\1/p' "$src/README.md")
[ "$shown" = "$version" ] || fail "README.md shows version '$shown', not $version"

# Release headings are "## X.Y.Z" (possibly followed by a date); the first
# one is the newest.
newest=$(sed -n 's/^## \([0-9][0-9.]*\).*/\1/p' "$src/CHANGELOG.md" | head -n 1)
[ "$newest" = "$version" ] || fail "the newest release in CHANGELOG.md is '$newest', not $version"
finish
