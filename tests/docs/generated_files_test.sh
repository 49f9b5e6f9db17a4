#!/bin/sh
# generated_files_test.sh SOURCE_DIR
#
# Nothing generated is tracked, and .gitignore covers what the build and the
# tools generate: each build directory (make's and the tools'), their
# configure logs, what tools/install-deps unpacks, Python's byte code.
# Outside a git checkout (a release's source) there is nothing to check:
# exit 77, a skip.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1
if ! { command -v git && git -C "$src" rev-parse --git-dir; } > /dev/null 2>&1; then
	echo "not a git checkout: skipped"
	exit 77
fi

for path in build/bin/hidthermal build-asan/CMakeCache.txt build-apple.log build-bench/bench-results/x.json \
	.deps/bin/node_exporter bench/__pycache__/bench.cpython-311.pyc tools/__pycache__/x.pyc; do
	git -C "$src" check-ignore -q --no-index "$path" || fail ".gitignore does not cover $path"
done

# Tracked yet ignored: generated, or a rule too wide.
git -C "$src" ls-files -ci --exclude-standard > "$scratch/ignored"
[ -s "$scratch/ignored" ] && fail "tracked files that .gitignore covers: $(head -n 5 "$scratch/ignored")"
finish
