# Two commands do everything on a fresh Debian 12 machine: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
# What `deps` installs: `run` for building, running and packaging the program, `test` for that
# and the tests, the benchmarks and the checks.
DEPS    ?= run

.PHONY: deps configure build run test bench sanitize fuzz format check-format tidy package clean

deps:
	@scripts/install-deps.sh $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

# Everything: the program, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target efir
	@scripts/first-run.sh $(BUILD)
	@$(BUILD)/efir

# The tests and benchmarks are built whatever an earlier configure chose.
build bench: override CMAKE_FLAGS += -DBUILD_TESTING=ON
build test bench check-format tidy: override DEPS = test
# The program alone needs none of the test tools: a build folder that these configure first
# leaves the tests out, until `make test` or `make build` asks for them.
run package: override CMAKE_FLAGS += $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

test: build
	@scripts/run-tests.sh $(BUILD)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks.sh $(BUILD)

# The whole test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS="-DEFIR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# Every reader of outside input under libFuzzer, built with clang and both sanitizers in
# build-fuzz, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: override DEPS = test
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DEFIR_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

tidy: build
	@git ls-files '*.cpp' | xargs clang-tidy -p $(BUILD) --quiet

# The Debian package, $(BUILD)/efir_<version>_amd64.deb.
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target efir
	@cd $(BUILD) && cpack

# Everything built goes; a channel list kept in a build folder stays, with its demo clip.
clean:
	@for dir in $(sort build build-sanitize build-fuzz $(BUILD)); do \
	  [ -d $$dir ] && find $$dir -mindepth 1 -maxdepth 1 ! -name config.ini ! -name demo.mkv -exec rm -rf {} +; \
	done; true
