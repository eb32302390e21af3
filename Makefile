# The two commands of the README:
#   make play   installs what is missing, builds, and starts the game
#   make test   installs what is missing, builds, and runs every test, in an
#               ordinary build, in a sanitizer build with the fuzzers, in
#               the browser build and in the Windows build under Wine
JOBS ?= $(shell nproc)
# The build folders of CMakePresets.json: the presets "default", "sanitize",
# "web" and "windows". Dependencies built from source (FreeType's source
# package; SDL2 and libpng for Windows) are shared by them in build-deps/.
BUILD = build
SANITIZE_BUILD = build-sanitize
WEB_BUILD = build-web
WINDOWS_BUILD = build-windows
DEPS = build-deps
# Debian's emscripten finds its own Node.js modules there when the machine's
# Node.js is not Debian's.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: play test deps build build-sanitize web serve test-plain test-sanitize test-web bench clean \
        build-windows windows test-windows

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

serve: web
	scripts/serve.sh $(WEB_BUILD)/site

# The Windows program, cross-compiled with mingw-w64 against SDL2 and libpng
# built from Debian's source packages (scripts/mingw-deps.sh, into
# $(DEPS)/mingw/prefix).
build-windows: deps
	@scripts/mingw-deps.sh $(DEPS)/mingw >/dev/null
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The zip a Windows player unzips and plays.
windows: build-windows
	@scripts/windows-zip.sh $(WINDOWS_BUILD) $(DEPS)/mingw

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

# The Windows program under Wine, held against the Linux build's game and
# pictures.
test-windows: build-windows build
	@scripts/windows-test.sh $(WINDOWS_BUILD) $(BUILD)

# All four suites, whatever each gives, and one line of their results last.
test: build build-sanitize web build-windows
	@scripts/test-all.sh $(JOBS) $(BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)

# The game's own work on the headless backend; the window's presents, roll
# and painting at scales 1, 2 and 4 in a virtual X server large enough for
# scale 4; the idle table beside a bare SDL window.
bench: build
	$(BUILD)/bench/quorva_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2600x2000x24" $(BUILD)/bench/quorva_bench_window
	bench/idle_cpu.sh $(BUILD)/app/quorva data $(BUILD)/bench/quorva_bare_window

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)
