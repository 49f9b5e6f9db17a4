# Front door: `make run` and `make test` configure and build as needed, and
# install what they need and lack (tools/install-deps says what, before).
BUILD ?= build
CMAKE_FLAGS ?=
# The CMake generator of a build directory is chosen once, when it is first
# configured (ninja if it is on the PATH then); a configured directory keeps
# its own, whatever the PATH holds now (tools/lib.sh, which the tools share).
# $(shell) is given the PATH itself: make before 4.4 (macOS has 3.81) runs it
# without what the Makefile exports, such as Homebrew's prefix below. The
# build directory is tested by the shell, and quoted in every recipe: its
# path may hold a space, which make's own file functions split on.
generator_for = $(shell PATH='$(PATH)'; . tools/lib.sh; thermal_generator '$(1)')
GENERATOR = $(call generator_for,$(BUILD))
ifeq ($(shell uname -s),Darwin)
# The programs start on macOS 26 or later only: an older Mac is told so
# before anything is built.
MACOS_TOO_OLD := $(shell v=$$(sw_vers -productVersion 2>/dev/null) && \
	[ "$${v%%.*}" -lt 26 ] 2>/dev/null && echo "$$v")
GTEST_INSTALL := "brew install googletest"
# Homebrew's installer leaves brew, and all it installs, off the PATH until
# its shellenv line is run. Found under one of BREW_PLACES, its prefix goes
# first on the PATH and into CMAKE_PREFIX_PATH of everything make runs, so
# that what tools/install-deps installs is what make then calls and CMake
# finds (cmake, GoogleTest).
BREW_PLACES ?= /opt/homebrew /usr/local
BREW_OFF_PATH := $(shell command -v brew >/dev/null 2>&1 || \
	for place in $(BREW_PLACES); do [ -x "$$place/bin/brew" ] && { echo "$$place"; break; }; done)
ifneq ($(BREW_OFF_PATH),)
export PATH := $(BREW_OFF_PATH)/bin:$(BREW_OFF_PATH)/sbin:$(PATH)
export CMAKE_PREFIX_PATH := $(BREW_OFF_PATH)$(if $(CMAKE_PREFIX_PATH),:$(CMAKE_PREFIX_PATH))
endif
else
GTEST_INSTALL := "sudo apt-get install libgtest-dev"
endif

# Prerequisites in the order given: the packages before the configure that
# looks for them.
.NOTPARALLEL:
.PHONY: help all deps-build deps-test deps-bench deps-check configure configured configured-test \
	macos-version build run test test-fleet install uninstall bench clean

all: build

# One line for each target; a test holds it to the targets above.
help:
	@echo 'Targets (make TARGET):'
	@echo '  run          build the three programs and print one line from each probe'
	@echo '  test         build the test suites and run them in parallel; print failures in full'
	@echo '  test-fleet   run the fleet tests alone (fleet/tests, ctest label fleet); build only what they run'
	@echo '  all          the default: build hidthermal, keythermal and thermalcapture'
	@echo '  build        the same as all'
	@echo '  install      put what make built into PREFIX (default /usr/local); builds nothing'
	@echo '  uninstall    remove exactly the files that the last install put in place'
	@echo '  bench        measure a probe run against a baseline program (build-bench)'
	@echo '  clean        remove the build directory ($(BUILD))'
	@echo '  asan         run the test suite under AddressSanitizer and UBSan (Linux)'
	@echo '  memcheck     run the programs under valgrind on every shipped profile (Linux)'
	@echo '  lint         check the sources (clang-tidy, cppcheck, the house style) and the workflow files'
	@echo '  fuzz         run each fuzzer for FUZZ_SECONDS (default 60) seconds (Linux)'
	@echo '  coverage     line and branch coverage of the product code from the suite, with an HTML report (Linux)'
	@echo '  configure    configure $(BUILD) with CMake (run and test do it as needed)'
	@echo '  configured   configure $(BUILD) only if it is not, or CMAKE_FLAGS are given (build and run)'
	@echo '  configured-test  the same, or when $(BUILD) has no test suite yet (test)'
	@echo '  macos-version  stop on a Mac older than macOS 26, where the programs do not start'
	@echo '  deps-build   install what building needs and this machine lacks'
	@echo '  deps-test    the same for the test suite'
	@echo '  deps-bench   the same for the benchmark'
	@echo '  deps-check   the same for asan, memcheck, lint and fuzz'
	@echo '  help         this list'

deps-build:
	@tools/install-deps build
deps-test:
	@tools/install-deps build test
deps-bench:
	@tools/install-deps build bench
# The reliability checks run the test suite too.
deps-check:
	@tools/install-deps build test check

macos-version:
	@$(if $(MACOS_TOO_OLD),$(error make: the programs need macOS 26 or later, and this Mac runs macOS $(MACOS_TOO_OLD); nothing was built))

configure: macos-version deps-build
	@cmake -S . -B '$(BUILD)' $(GENERATOR) $(CMAKE_FLAGS) >/dev/null

# What make and make run need of the configure: nothing once the build is
# generated and no CMAKE_FLAGS are given (the build re-runs CMake itself
# when a CMake file changes), so that a run with nothing to do is quick.
configured_already = [ -f '$(BUILD)/cmake_install.cmake' ] && [ -z '$(CMAKE_FLAGS)' ]
configured: macos-version
	@$(configured_already) || $(MAKE) --no-print-directory configure

# The same for make test, which also configures a build that has no test
# suite yet: GoogleTest may have come since (deps-test installs it). The
# build's cache says whether it has one: built, off (THERMAL_TESTS=OFF) or
# no-gtest; make reads it as each recipe starts, after the configure.
test_suite = $(shell sed -n 's/^THERMAL_TEST_SUITE:INTERNAL=//p' '$(BUILD)/CMakeCache.txt' 2>/dev/null)
configured-test: macos-version
	@$(configured_already) && [ '$(test_suite)' = built ] || $(MAKE) --no-print-directory configure

# The programs alone (and the simulator beneath them on Linux); the test
# suites are built by make test.
PROGRAMS := hidthermal keythermal thermalcapture
build: configured
	cmake --build '$(BUILD)' --target $(PROGRAMS)

# The build's cache says whether the programs run on the simulated machine.
platform = $(shell sed -n 's/^THERMAL_PLATFORM:INTERNAL=//p' '$(BUILD)/CMakeCache.txt' 2>/dev/null)

run: build
	@if [ "$(platform)" = simulated ]; then \
		echo "make run: the two lines below come from the simulated machine of $${THERMAL_SIM_PROFILE:-simulator/profiles/default.profile}, not from this computer's sensors"; \
	fi
	@'$(BUILD)/bin/hidthermal'
	@'$(BUILD)/bin/keythermal'

# tools/run-tests runs the suite on all cores and prints a summary, with the
# whole output of each test that failed.
# suite_built TARGET: stops TARGET, with the reason, on a build without its
# test suite.
suite_built = case '$(test_suite)' in \
	built) ;; \
	off) echo "make $(1): $(BUILD) is configured without the test suite (THERMAL_TESTS=OFF); configure it with -DTHERMAL_TESTS=ON" >&2; exit 1 ;; \
	*) echo 'make $(1): GoogleTest is missing; install it with $(GTEST_INSTALL) (or: tools/install-deps test)' >&2; exit 1 ;; \
	esac
test: macos-version deps-test configured-test
	@$(call suite_built,test)
	cmake --build '$(BUILD)'
	@tools/run-tests '$(BUILD)'

# The fleet path's tests alone (ctest's label fleet), with only what they
# run built: the programs and the output checker.
test-fleet: macos-version deps-test configured-test
	@$(call suite_built,test-fleet)
	cmake --build '$(BUILD)' --target $(PROGRAMS) check_output
	@tools/run-tests '$(BUILD)' -L fleet

# Puts in place what make built, and builds nothing: sudo make install never
# leaves files of root's in the build. Both programs into $(PREFIX)/bin, the
# manual pages into $(PREFIX)/share/man/man1, all under $(DESTDIR) if given.
# Programs built against the simulated machine (off macOS) are refused unless
# THERMAL_INSTALL_SIMULATED=1; then the simulator is installed beside them.
# Each refusal is make's one line ($(error)). The install manifest is handed
# to the build's owner, for the next install and uninstall.
PREFIX ?= /usr/local
built = $(shell cd '$(BUILD)' 2>/dev/null && [ -f cmake_install.cmake ] && \
	for program in $(PROGRAMS); do [ -f "bin/$$program" ] || exit; done && echo yes)
nothing_built = make install: nothing is built in $(BUILD)/ to install; run make first, without sudo
simulated_refused = make install: refusing to install hidthermal, keythermal and thermalcapture: \
	they were built against the simulated machine, not macOS, and would print simulated \
	readings (THERMAL_INSTALL_SIMULATED=1 installs them anyway)
# The first directory of the install that exists and that the user may not
# write to, found before cmake --install fails on it with a message of its own.
unwritable = $(shell for sub in bin share/man/man1 lib/thermal-probes; do \
	d='$(DESTDIR)$(PREFIX)'/$$sub; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
	[ -w "$$d" ] || { echo "$$d"; break; }; done)
unwritable_refused = make install: $(unwritable) is not writable by you; \
	run sudo make install, or make install PREFIX="$$HOME/.local"
install:
	@$(if $(built),,$(error $(nothing_built)))
	@$(if $(filter simulated,$(platform)),$(if $(filter 1,$(THERMAL_INSTALL_SIMULATED)),,$(error $(simulated_refused))))
	@$(if $(unwritable),$(error $(unwritable_refused)))
	DESTDIR='$(DESTDIR)' THERMAL_INSTALL_SIMULATED='$(THERMAL_INSTALL_SIMULATED)' \
		cmake --install '$(BUILD)' --prefix '$(PREFIX)'
	@[ "$$(id -u)" -ne 0 ] || chown "$$(ls -ldn '$(BUILD)' | awk '{print $$3 ":" $$4}')" '$(BUILD)/install_manifest.txt'

# Removes exactly the files that the last install put in place (give it the
# same DESTDIR), and the simulator's directory that it leaves empty.
uninstall_refused = $(shell DESTDIR='$(DESTDIR)' tools/uninstall --check '$(BUILD)/install_manifest.txt')
uninstall:
	@$(if $(uninstall_refused),$(error make uninstall: $(uninstall_refused)))
	@DESTDIR='$(DESTDIR)' tools/uninstall '$(BUILD)/install_manifest.txt'

# Wall time, instructions, size and libraries of both probes against a
# baseline program, in an optimised build of its own; prints a table on
# standard output, and what it is doing on standard error. The build's
# output is shown only if it fails.
BENCH_BUILD ?= build-bench
bench: deps-bench
	@echo "bench: configuring and building the probes and their baselines in $(BENCH_BUILD) (-O2 -g)" >&2
	@cmake -S . -B '$(BENCH_BUILD)' $(call generator_for,$(BENCH_BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTHERMAL_BENCH=ON -DTHERMAL_TESTS=OFF > '$(BENCH_BUILD).log' 2>&1 && \
		cmake --build '$(BENCH_BUILD)' >> '$(BENCH_BUILD).log' 2>&1 || \
		{ cat '$(BENCH_BUILD).log' >&2; exit 1; }
	@python3 bench/bench.py '$(BENCH_BUILD)'

clean:
	rm -rf '$(BUILD)'

# Reliability checks, each failing on any finding (see the scripts in tools/):
# the suite under ASan+UBSan, valgrind on the programs, clang-tidy and
# cppcheck, every fuzzer for FUZZ_SECONDS (default 60) each, and the line and
# branch coverage of the product code from the suite. Linux only: they drive
# the simulated machine.
.PHONY: asan memcheck lint fuzz coverage
asan: deps-check
	tools/sanitize

memcheck: deps-check
	tools/memcheck

lint: deps-check
	tools/lint

fuzz: deps-check
	tools/fuzz

coverage: deps-check
	tools/coverage
