# The two commands of the README:
#   make play   installs what is missing, builds, and starts the game
#   make test   installs what is missing, builds, and runs every test, in an
#               ordinary build and in a sanitizer build with the fuzzers
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
# Dependencies built from source (FreeType's source package), shared by the
# builds of this checkout.
DEPS ?= $(CURDIR)/build-deps
WEB_BUILD ?= build-web
# Debian's emscripten finds its own Node.js modules there when the machine's
# Node.js is not Debian's.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: play test deps build build-sanitize web serve test-plain test-sanitize test-web bench clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORVA_SANITIZE=ON -DQUORVA_FUZZ=ON -DQUORVA_DEPS_DIR=$(DEPS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The browser build: a static folder, $(WEB_BUILD)/site.
web: deps
	@$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DQUORVA_SDL=OFF -DQUORVA_TESTS=OFF -DQUORVA_BENCH=OFF -DQUORVA_TOOLS=OFF \
	  -DQUORVA_DEPS_DIR=$(DEPS) >/dev/null
	@$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@scripts/web-size.sh $(WEB_BUILD)/site

# make serve PORT=8080 serves on that port (8000, or a free one, unless given).
serve: web
	scripts/serve.sh $(WEB_BUILD)/site $(PORT)

play: build
	cd $(BUILD)/play && ./quorva

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: build-sanitize
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The browser build played in headless Chromium, held against the headless
# game's pictures.
test-web: web build
	@scripts/web-test.sh $(WEB_BUILD) $(BUILD)

test: test-plain test-sanitize test-web

# The game's own work on the headless machine; the window's presents and
# roll at scales 1, 2 and 4 in a virtual X server large enough for scale 4;
# the idle table beside a bare SDL window.
bench: build
	$(BUILD)/bench/quorva_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2600x2000x24" $(BUILD)/bench/quorva_bench_window
	bench/idle_cpu.sh $(BUILD)/game/quorva data $(BUILD)/bench/quorva_bare_window

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)
