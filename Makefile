# The two commands of the README:
#   make run   builds everything, starts the development server and opens the program
#   make test  installs what is missing, builds and runs every test suite
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
FUZZ_TIME ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-asan test-tsan fuzz package bench format format-check lint clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./scripts/run-dev $(BUILD)

test: deps
	cmake -S . -B $(BUILD) -DZN4_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Address + undefined behaviour. Leak checking is off: Qt and fontconfig keep caches
# for the life of the process that LeakSanitizer would report at exit.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZN4_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS) -LE bench

# Thread sanitizer on the suites where threads meet: core, windows, end-to-end and faults.
# Suppressions cover only Qt's own uninstrumented internals (see tests/tsan-qt.supp);
# die_after_fork=0: the end-to-end suites start the development server with QProcess.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZN4_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan-qt.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0" \
	  ctest --output-on-failure -j$(JOBS) -L 'core|screens|e2e|faults'

# libFuzzer targets (clang, address + undefined behaviour), each run FUZZ_TIME seconds over its
# corpus in fuzz/corpus/<target>; fails on any finding (inputs kept in $(FUZZ_BUILD)/fuzz-artifacts).
fuzz: deps
	./scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN4_SANITIZE=address,undefined,fuzzer-no-link \
	  -DZN4_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets
	./fuzz/run-all $(FUZZ_BUILD) $(FUZZ_TIME)

bench: build
	./bench/run-all $(BUILD)

# The Debian packages (the program and its debug symbols) in $(PACKAGE_BUILD)/, from a build
# of their own, checked by lintian: optimised with debug information (-O2 -g, as Debian builds), no tests, no
# sanitizer, whatever $(BUILD) was configured with. A release adds its server addresses
# through CMAKE_FLAGS (docs/packaging.md).
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN4_SANITIZE= \
	  -DZN4_BUILD_TESTS=OFF -DZN4_BUILD_TOOLS=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	rm -f $(PACKAGE_BUILD)/*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(PACKAGE_BUILD)/*.deb

# Formatting and static analysis: .clang-format and .clang-tidy at the top of the tree.
format:
	./scripts/install-deps checks
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	./scripts/install-deps checks
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The program's, its build tools' and the development server's sources (tests, benches and fuzz
# targets are left out); any finding fails, a function over 80 lines or over a cognitive
# complexity of 40 too (.clang-tidy).
lint: configure
	./scripts/install-deps checks
	run-clang-tidy -p $(BUILD) -quiet -j$(JOBS) '^$(CURDIR)/(app|core|widgets|screens|server|assets/tools)/.*\.cpp$$'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD)
