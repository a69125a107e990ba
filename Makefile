# vgaintro: `make run` plays the built-in demo intro, `make test` builds and runs the tests.
# Both install the Debian packages the build needs when they are missing.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PACKAGES := cmake g++ make pkg-config zlib1g-dev libpng-dev libcli11-dev libsdl2-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-data xvfb xauth xdotool \
            x11-apps imagemagick tmux libdeflate-dev ninja-build clang-14 libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Ninja schedules the build better than Make and starts faster; a build directory made earlier
# with another generator is configured afresh (its cache names the old generator).
GENERATOR := -G Ninja
define fresh_cache_for_ninja
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(1)/CMakeCache.txt; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; \
	fi
endef

# `make fuzz`: every fuzz target of fuzz/ for FUZZ_SECONDS each, FUZZ_JOBS at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_BUILD_DIR ?= build-fuzz
# `make test-asan`: the test suite once more, built with AddressSanitizer and UBSan.
ASAN_BUILD_DIR ?= build-asan

.PHONY: all deps configure build run test test-asan bench fuzz format clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	$(call fresh_cache_for_ninja,$(BUILD_DIR))
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/vgaintro play

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-asan: deps
	$(call fresh_cache_for_ninja,$(ASAN_BUILD_DIR))
	@cmake -S . -B $(ASAN_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVGAINTRO_SANITIZE=ON \
	  -DVGAINTRO_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

fuzz: deps
	$(call fresh_cache_for_ninja,$(FUZZ_BUILD_DIR))
	@CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVGAINTRO_FUZZ=ON -DVGAINTRO_TESTS=OFF -DVGAINTRO_BENCH=OFF -DVGAINTRO_WINDOW=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: build
	@for b in $(BUILD_DIR)/*_bench; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR) $(ASAN_BUILD_DIR)
