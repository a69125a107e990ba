# vgaintro: `make run` plays the built-in demo intro, `make test` builds and runs the tests.
# Both install the Debian packages the build needs when they are missing.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PACKAGES := cmake g++ make pkg-config zlib1g-dev libdeflate-dev libpng-dev libcli11-dev libsdl2-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-data xvfb xauth xdotool \
            x11-apps imagemagick tmux

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench format clean web web-deps serve-web test-web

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
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/vgaintro play

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/*_bench; do echo "== $$b"; $$b; done

# The web player: the core compiled to WebAssembly, its module and the page, in $(WEB_DIR).
WEB_DIR ?= build-web
WEB_PORT ?= 8000
WEB_PACKAGES := cmake make emscripten chromium dpkg-dev console-data gzip

web-deps:
	@missing=""; for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	command -v python3 >/dev/null || missing="$$missing python3"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

web: web-deps
	@JOBS=$(JOBS) web/build.sh $(WEB_DIR)

serve-web: web
	@echo "serving the web player at http://localhost:$(WEB_PORT)/"
	python3 -m http.server $(WEB_PORT) --directory $(WEB_DIR)

# Browser tests (headless Chromium through playwright-core, pinned in web/package-lock.json) and
# the WebAssembly core against the native player.
test-web: web build
	@cd web && npm ci --ignore-scripts --no-audit --no-fund --silent
	VGAINTRO_WEB_DIR=$(CURDIR)/$(WEB_DIR) VGAINTRO_BINARY=$(CURDIR)/$(BUILD_DIR)/vgaintro \
	  web/tests/run_browser_tests.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR)
