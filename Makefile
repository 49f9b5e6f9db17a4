# Front door: `make run` and `make test` configure and build as needed, and
# install what they need and lack (tools/install-deps says what, before).
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
ifeq ($(shell uname -s),Darwin)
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
.PHONY: all deps-build deps-test deps-bench deps-check configure build run test \
	install uninstall bench clean

all: build

deps-build:
	@tools/install-deps build
deps-test:
	@tools/install-deps build test
deps-bench:
	@tools/install-deps build bench
# The reliability checks run the test suite too.
deps-check:
	@tools/install-deps build test check

configure: deps-build
	@cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD)

run: build
	@$(BUILD)/bin/hidthermal
	@$(BUILD)/bin/keythermal

# The build says in its cache whether it has a test suite (THERMAL_TEST_SUITE).
test: deps-test build
	@case "$$(sed -n 's/^THERMAL_TEST_SUITE:INTERNAL=//p' $(BUILD)/CMakeCache.txt)" in \
	built) ;; \
	off) echo "make test: $(BUILD) is configured without the test suite (THERMAL_TESTS=OFF); configure it with -DTHERMAL_TESTS=ON" >&2; exit 1 ;; \
	*) echo 'make test: GoogleTest is missing; install it with $(GTEST_INSTALL) (or: tools/install-deps test)' >&2; exit 1 ;; \
	esac
	ctest --test-dir $(BUILD) --output-on-failure

# Both programs into $(PREFIX)/bin, the manual pages into
# $(PREFIX)/share/man/man1, all under $(DESTDIR) if given. Off macOS this
# refuses unless THERMAL_INSTALL_SIMULATED=1 (the programs are simulated).
PREFIX ?= /usr/local
install: build
	DESTDIR='$(DESTDIR)' THERMAL_INSTALL_SIMULATED='$(THERMAL_INSTALL_SIMULATED)' \
		cmake --install $(BUILD) --prefix '$(PREFIX)'

# Removes exactly the files that the last install put in place (give it the
# same DESTDIR).
uninstall:
	@DESTDIR='$(DESTDIR)' cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P docs/uninstall.cmake

# Wall time, instructions, size and libraries of both probes against a
# baseline program, in an optimised build of its own; prints a table on
# standard output, and what it is doing on standard error. The build's
# output is shown only if it fails.
BENCH_BUILD ?= build-bench
bench: deps-bench
	@echo "bench: configuring and building the probes and their baselines in $(BENCH_BUILD) (-O2 -g)" >&2
	@cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTHERMAL_BENCH=ON -DTHERMAL_TESTS=OFF > $(BENCH_BUILD).log 2>&1 && \
		cmake --build $(BENCH_BUILD) >> $(BENCH_BUILD).log 2>&1 || \
		{ cat $(BENCH_BUILD).log >&2; exit 1; }
	@python3 bench/bench.py $(BENCH_BUILD)

clean:
	rm -rf $(BUILD)

# Reliability checks, each failing on any finding (see the scripts in tools/):
# the suite under ASan+UBSan, valgrind on the programs, clang-tidy and
# cppcheck, and every fuzzer for FUZZ_SECONDS (default 60) each. Linux only:
# they drive the simulated machine.
.PHONY: asan memcheck lint fuzz
asan: deps-check
	tools/sanitize

memcheck: deps-check
	tools/memcheck

lint: deps-check
	tools/lint

fuzz: deps-check
	tools/fuzz
