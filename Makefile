# The two commands of the README:
#   make play   installs what is missing, builds, and starts the game
#   make test   installs what is missing, builds, and runs every test, in an
#               ordinary build, in a sanitizer build with the fuzzers and in
#               the browser build
JOBS ?= $(shell nproc)
# The build folders of CMakePresets.json: the presets "default", "sanitize"
# and "web". Dependencies built from source (FreeType's source package) are
# shared by them in build-deps/.
BUILD = build
SANITIZE_BUILD = build-sanitize
WEB_BUILD = build-web
# Debian's emscripten finds its own Node.js modules there when the machine's
# Node.js is not Debian's.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: play test deps build build-sanitize web serve test-plain test-sanitize test-web bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)

# The browser build: a static folder, $(WEB_BUILD)/site.
web: deps
	$(EMSDK_ENV) emcmake cmake --preset web
	$(EMSDK_ENV) cmake --build --preset web -j $(JOBS)
	@scripts/web-size.sh $(WEB_BUILD)/site

# make serve PORT=8080 serves on that port (8000, or a free one, unless given).
serve: web
	scripts/serve.sh $(WEB_BUILD)/site $(PORT)

play: build
	cd $(BUILD)/play && ./quorva

test-plain: build
	ctest --preset default -j $(JOBS)

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(JOBS)

# The browser build played in headless Chromium, held against the headless
# game's pictures.
test-web: web build
	@scripts/web-test.sh $(WEB_BUILD) $(BUILD)

# All three suites, whatever each gives, and one line of their results last.
test: build build-sanitize web
	@scripts/test-all.sh $(JOBS) $(BUILD) $(WEB_BUILD)

# The game's own work on the headless backend; the window's presents, roll
# and painting at scales 1, 2 and 4 in a virtual X server large enough for
# scale 4; the idle table beside a bare SDL window.
bench: build
	$(BUILD)/bench/quorva_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2600x2000x24" $(BUILD)/bench/quorva_bench_window
	bench/idle_cpu.sh $(BUILD)/app/quorva data $(BUILD)/bench/quorva_bare_window

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)
