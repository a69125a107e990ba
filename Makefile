# vgaintro: `make run` plays the built-in demo intro, `make test` builds and runs the tests.
# Both install the Debian packages the build needs when they are missing.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
# V=1 shows every build step.
V ?= 0

PACKAGES := cmake g++ make pkg-config zlib1g-dev libpng-dev libcli11-dev libsdl2-dev libxext-dev \
            nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev console-data xvfb \
            xauth xdotool x11-apps imagemagick tmux libdeflate-dev ninja-build clang-14 \
            libclang-rt-14-dev libx86emu-dev nasm dosbox libavcodec-dev libavformat-dev \
            libswscale-dev libavutil-dev libcgif-dev libtomlplusplus-dev libfreetype-dev \
            libimagequant-dev fonts-dejavu-core libarchive-dev nettle-dev \
            libjpeg62-turbo-dev libgif-dev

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

.PHONY: all deps configure build run test test-asan bench fuzz golden install uninstall format \
        clean web web-deps serve-web test-web

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing; \
	fi

# The benchmarks build only through `make bench`.
configure: deps
	$(call fresh_cache_for_ninja,$(BUILD_DIR))
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DVGAINTRO_BENCH=$(if $(BENCH),ON,OFF) >/dev/null

# Quiet unless something is wrong: the warnings, or the whole log of a failed build.
build: configure
ifeq ($(V),1)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --verbose
else
	@echo "Building in $(BUILD_DIR)/ (V=1 shows every step)"; \
	if cmake --build $(BUILD_DIR) -j $(JOBS) >$(BUILD_DIR)/build.log 2>&1; then \
	  grep -E -A3 'warning:' $(BUILD_DIR)/build.log || true; \
	else \
	  grep -v -E '^\[ *[0-9]+%\] Built target' $(BUILD_DIR)/build.log | tail -n 60; \
	  echo "Build failed; the whole log is $(BUILD_DIR)/build.log"; exit 1; \
	fi
endif

run: build
	./$(BUILD_DIR)/vgaintro play

# A passing run prints the summary and the tests skipped (what this machine lacks for them); a
# failing one the failed tests with their output.
test: build
	@log=$(BUILD_DIR)/test.log; \
	if ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) >$$log 2>&1; then \
	  grep -E 'tests passed|Total Test time' $$log; \
	  sed -n '/^The following tests did not run:/,/^$$/p' $$log; \
	else \
	  grep -v -E ' Passed +[0-9.]+ sec$$' $$log; \
	  echo "The whole log is $$log"; exit 1; \
	fi

test-asan: deps
	$(call fresh_cache_for_ninja,$(ASAN_BUILD_DIR))
	@cmake -S . -B $(ASAN_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVGAINTRO_SANITIZE=ON -DVGAINTRO_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

fuzz: deps
	$(call fresh_cache_for_ninja,$(FUZZ_BUILD_DIR))
	@CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVGAINTRO_FUZZ=ON -DVGAINTRO_TESTS=OFF -DVGAINTRO_BENCH=OFF -DVGAINTRO_WINDOW=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The golden runs' digests (tests/support/golden_runs.cpp) rewritten from the core as it is now:
# only for a change meant to alter what the runs show. Review the diff, then `make test`.
golden: build
	@tests/golden/regenerate.sh $(BUILD_DIR)

bench:
	@$(MAKE) --no-print-directory build BENCH=1
	@for b in $(BUILD_DIR)/*_bench; do echo "== $$b"; $$b; done

install: build
	@# Installed without its debug information (build/vgaintro keeps it, for backtraces).
	install -D -s -m 755 $(BUILD_DIR)/vgaintro $(DESTDIR)$(PREFIX)/bin/vgaintro
	install -D -m 644 doc/vgaintro.1 $(DESTDIR)$(PREFIX)/share/man/man1/vgaintro.1
	install -D -m 644 doc/vgaintro-project.5 $(DESTDIR)$(PREFIX)/share/man/man5/vgaintro-project.5
	install -D -m 644 doc/vgaintro.bash-completion \
	  $(DESTDIR)$(PREFIX)/share/bash-completion/completions/vgaintro

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/vgaintro $(DESTDIR)$(PREFIX)/share/man/man1/vgaintro.1 \
	  $(DESTDIR)$(PREFIX)/share/man/man5/vgaintro-project.5 \
	  $(DESTDIR)$(PREFIX)/share/bash-completion/completions/vgaintro

# The web player: the core compiled to WebAssembly, its module and the page, built in
# $(WEB_DIR); the folder to deploy is $(WEB_DIR)/dist. `make serve-web` serves it on this
# machine only (WEB_HOST=0.0.0.0 to let other machines in).
WEB_DIR ?= build-web
WEB_PORT ?= 8000
WEB_HOST ?= 127.0.0.1
WEB_PACKAGES := cmake make nasm emscripten chromium dpkg-dev console-data gzip

web-deps:
	@missing=""; for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	command -v python3 >/dev/null || missing="$$missing python3"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing; \
	fi

web: web-deps
	@JOBS=$(JOBS) web/build.sh $(WEB_DIR)

serve-web: web
	@echo "serving $(WEB_DIR)/dist at http://$(WEB_HOST):$(WEB_PORT)/"
	python3 -m http.server $(WEB_PORT) --bind $(WEB_HOST) --directory $(WEB_DIR)/dist

# Browser tests (headless Chromium through playwright-core, pinned in web/package-lock.json) and
# the WebAssembly core against the native player.
test-web: web build
	@cd web && npm ci --ignore-scripts --no-audit --no-fund --silent
	VGAINTRO_WEB_DIR=$(CURDIR)/$(WEB_DIR) VGAINTRO_BINARY=$(CURDIR)/$(BUILD_DIR)/vgaintro \
	  web/tests/run_browser_tests.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR) $(ASAN_BUILD_DIR)
