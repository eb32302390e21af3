# The two commands of the README:
#   make play   installs what building and playing need, builds the game
#               alone, and starts it as an installed game
#   make test   installs what is missing, builds, and runs every test, in an
#               ordinary build, in a sanitizer build with the fuzzers, in
#               the browser build, on the Debian package and on the Windows
#               program under Wine
JOBS ?= $(shell nproc)
# Tests at once: most of them wait (on a window, a browser, Wine, the game's
# real seconds) rather than work, so four more than the cores, and at least
# twelve (on two cores the suite then takes 12 minutes, not 16); not many
# more, since some of them time notes and frames.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) + 4 )); echo $$(( j > 12 ? j : 12 )))
# The build folders of CMakePresets.json: the presets "default", "sanitize",
# "web", "play" and "windows". Dependencies built from source (FreeType's
# source package; SDL2 and libpng for Windows) are shared by them in
# build-deps/.
BUILD = build
SANITIZE_BUILD = build-sanitize
WEB_BUILD = build-web
# The game alone, installed into build-play/installed: it plays as an
# installed game, so its jackpot is the player's, in ~/.local/share/quorva,
# which no clean removes.
PLAY_BUILD = build-play
# The Debian package of `make deb` (the package suite makes its own, in
# the ordinary build).
DEB_BUILD = build-deb
# The Debian architecture of `make deb`: another than the machine's (arm64)
# cross-builds the package.
ARCH ?= $(shell dpkg --print-architecture)
# The Windows program (the preset "windows"), and what it is built against:
# SDL2 and libpng from Debian's source packages, in build-deps/mingw.
WINDOWS_BUILD = build-windows
MINGW_DEPS = build-deps/mingw
# Every artifact of a release, with their checksums.
DIST = dist
# Debian's emscripten finds its own Node.js modules there when the machine's
# Node.js is not Debian's.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: play test deps deps-play deps-build deps-deb deps-web deps-windows build build-play build-sanitize web serve deb test-plain test-sanitize \
	test-web test-deb bench clean build-windows windows test-windows dist

deps:
	@scripts/install-deps.sh test

deps-play:
	@scripts/install-deps.sh play

# Each build installs only what it needs (scripts/install-deps.sh).
deps-build:
	@scripts/install-deps.sh build

deps-deb:
	@ARCH=$(ARCH) scripts/install-deps.sh deb

deps-web:
	@scripts/install-deps.sh web

deps-windows:
	@scripts/install-deps.sh windows

build: deps-build
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)

# The browser build: a static folder, $(WEB_BUILD)/site, with a gzip and a
# brotli copy beside each file that compresses, and the tarball of a release,
# $(WEB_BUILD)/quorva-VERSION-web.tar.gz (CPack): the site and how to serve it.
# CPack gives a tarball's entries the owner of the files it packs; under
# fakeroot that is root (0/0) for whoever builds, so every build's bytes agree.
web: deps-web
	$(EMSDK_ENV) emcmake cmake --preset web
	$(EMSDK_ENV) cmake --build --preset web -j $(JOBS)
	@fakeroot cpack --config $(WEB_BUILD)/CPackConfig.cmake
	@scripts/web-size.sh $(WEB_BUILD)/site

# make serve PORT=8080 serves on that port (8000, or a free one, unless given).
serve: web
	scripts/serve.sh $(WEB_BUILD)/site $(PORT)

build-play: deps-play
	cmake --preset play
	cmake --build --preset play -j $(JOBS)
	cmake --install $(PLAY_BUILD) >/dev/null

play: build-play
	cd $(PLAY_BUILD)/installed && ./games/quorva

# The Debian package, built as Debian builds its games (its unit tests run
# at build time), into $(DEB_BUILD).
deb: deps-deb
	@ARCH=$(ARCH) scripts/build-deb.sh $(DEB_BUILD)

# The Windows program, cross-compiled with mingw-w64 (scripts/mingw-deps.sh
# builds its SDL2 and libpng once, into $(MINGW_DEPS)/prefix).
build-windows: deps-windows
	@scripts/mingw-deps.sh $(MINGW_DEPS) >/dev/null
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The zip a Windows player unzips and plays (CPack; its times are written in
# universal time).
windows: build-windows
	@TZ=UTC0 cpack --config $(WINDOWS_BUILD)/CPackConfig.cmake

# Each suite alone, through its CTest preset: the ordinary build's, the
# sanitizer build's with the fuzzers, the browser build's in headless
# Chromium, the Debian package's, and the Windows program's under Wine.
test-plain: deps build
	ctest --preset plain -j $(TEST_JOBS)

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(TEST_JOBS)

test-web: deps web build
	ctest --preset web -j $(TEST_JOBS)

# The package is built without its own tests (the ordinary build's suite runs
# them), checked with lintian, and its game run as the menu runs it, in a
# private root.
test-deb: deps build
	ctest --preset package -j $(TEST_JOBS)

test-windows: deps build-windows build
	ctest --preset windows -j $(TEST_JOBS)

# All five suites at once: the ordinary build's ctest runs the other build
# folders' tests too, and ends with its summary by label, one line a suite.
test: deps build build-sanitize web build-windows
	ctest --preset default -j $(TEST_JOBS)

# A release: the Debian package (and arm64's), the Windows zip and the browser site as a
# tarball, in $(DIST) with their SHA256SUMS.
dist: deb windows web
	@[ "$$(dpkg --print-architecture)" = arm64 ] || $(MAKE) --no-print-directory deb ARCH=arm64
	@scripts/dist.sh $(DIST) $(DEB_BUILD)/quorva_*.deb $(WINDOWS_BUILD)/quorva-*-windows-x86_64.zip \
	  $(WEB_BUILD)/quorva-*-web.tar.gz

# The game's own work on the headless backend; the window's presents, roll
# and painting at scales 1, 2 and 4 in a virtual X server large enough for
# scale 4; the idle table, the memory at rest and the launch beside a bare
# SDL window.
bench: deps build
	$(BUILD)/bench/quorva_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2600x2000x24" $(BUILD)/bench/quorva_bench_window
	bench/idle_cpu.sh $(BUILD)/app/quorva data $(BUILD)/bench/quorva_bare_window
	bench/beside_bare.sh $(BUILD) data

# Removes the build folders only; a player's jackpot and pictures live
# elsewhere.
clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD) $(PLAY_BUILD) $(DEB_BUILD) $(WINDOWS_BUILD) $(DIST)
