#!/bin/sh
# tools_lib_test.sh SOURCE_DIR
#
# What the tools share (tools/lib.sh), on made-up PATHs: the run-clang-tidy
# of whatever clang-tidy is installed, not one pinned version; the generator
# of a build directory, chosen once.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1
. "$src/tools/lib.sh"

# tool DIR NAME [VERSION]: a program that prints a clang-tidy version line.
tool() {
	mkdir -p "$1"
	printf '#!/bin/sh\necho "LLVM (http://llvm.org/):"\necho "  LLVM version %s"\n' "${3:-0}" > "$1/$2"
	chmod +x "$1/$2"
}

# Only what the functions call besides the made-up programs.
base=$scratch/base
mkdir "$base"
for program in sed head; do
	ln -s "$(command -v "$program")" "$base/$program"
done

# Each case: the programs on the PATH, and the runner expected.
while IFS='|' read -r case programs expected; do
	dir=$scratch/$case
	mkdir -p "$dir"
	for program in $programs; do
		case $program in
		clang-tidy=*) tool "$dir" clang-tidy "${program#clang-tidy=}" ;;
		*) tool "$dir" "$program" ;;
		esac
	done
	got=$(PATH=$dir:$base; thermal_run_clang_tidy)
	[ "$got" = "$expected" ] || fail "$case: the runner is \"$got\", not \"$expected\""
done <<'CASES'
plain|clang-tidy=16.0.6 run-clang-tidy run-clang-tidy-16|run-clang-tidy
versioned only|clang-tidy=16.0.6 run-clang-tidy-14 run-clang-tidy-16|run-clang-tidy-16
another version only|clang-tidy=16.0.6 run-clang-tidy-14|
no clang-tidy|run-clang-tidy-14|
CASES

# The generator: Ninja for a new directory when ninja is here, nothing when
# it is not, and nothing for a configured directory either way.
mkdir -p "$scratch/with" "$scratch/without" "$scratch/configured"
tool "$scratch/with" ninja
touch "$scratch/configured/CMakeCache.txt"
got=$(PATH=$scratch/with:$base; thermal_generator "$scratch/new dir")
[ "$got" = "-G Ninja" ] || fail "a new directory with ninja here gets \"$got\""
got=$(PATH=$scratch/without:$base; thermal_generator "$scratch/new dir")
[ -z "$got" ] || fail "a new directory without ninja gets \"$got\""
got=$(PATH=$scratch/with:$base; thermal_generator "$scratch/configured")
[ -z "$got" ] || fail "a configured directory gets \"$got\""
finish
