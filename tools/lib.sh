# shellcheck shell=sh
# What the tools share; sourced by them and by the Makefile, never run.
# POSIX sh, since make's $(shell) runs /bin/sh.

# The generator option of a CMake configure of build directory $1: "-G Ninja"
# when the directory is not configured yet and ninja is on the PATH; nothing
# otherwise, so that a configured directory keeps its own generator.
thermal_generator() {
	[ -f "$1/CMakeCache.txt" ] || ! command -v ninja >/dev/null 2>&1 || echo "-G Ninja"
}

# AddressSanitizer and UndefinedBehaviorSanitizer, for the compiler and for
# the linker: every finding stops the program.
# shellcheck disable=SC2034 # used by the tools that source this file
THERMAL_SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
# shellcheck disable=SC2034
THERMAL_SANITIZE_LINK="-fsanitize=address,undefined"

# The run-clang-tidy of the clang-tidy on the PATH: its plain name, else the
# one named after clang-tidy's major version (Debian installs both, other
# systems one or the other). Prints nothing when there is none.
thermal_run_clang_tidy() {
	if command -v run-clang-tidy >/dev/null 2>&1; then
		echo run-clang-tidy
		return
	fi
	major=$(clang-tidy --version 2>/dev/null | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
	[ -n "$major" ] && command -v "run-clang-tidy-$major" >/dev/null 2>&1 && echo "run-clang-tidy-$major"
	return 0
}
