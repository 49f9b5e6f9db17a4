# Front door: `make run` and `make test` configure and build as needed.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

.PHONY: all deps configure build run test install uninstall bench clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD)

run: build
	@$(BUILD)/bin/hidthermal
	@$(BUILD)/bin/keythermal

test: build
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
# baseline program, in an optimised build of its own; prints a table.
BENCH_BUILD ?= build-bench
bench:
	@tools/install-deps tools/packages bench/packages
	@cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTHERMAL_BENCH=ON -DTHERMAL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) >/dev/null
	@python3 bench/bench.py $(BENCH_BUILD)

clean:
	rm -rf $(BUILD)

# Reliability checks, each failing on any finding (see the scripts in tools/):
# the suite under ASan+UBSan, valgrind on the programs, clang-tidy and
# cppcheck, and every fuzzer for FUZZ_SECONDS (default 60) each.
.PHONY: deps-ci asan memcheck lint fuzz
deps-ci:
	@tools/install-deps tools/packages tools/packages-ci

asan: deps-ci
	tools/sanitize

memcheck: deps-ci
	tools/memcheck

lint: deps-ci
	tools/lint

fuzz: deps-ci
	tools/fuzz
