# The two commands of the README:
#   make play   installs what building and playing need, builds the game
#               alone, and starts it as an installed game
#   make test   installs what is missing, builds, and runs every test, in an
#               ordinary build, in a sanitizer build with the fuzzers, in
#               the browser build and on the Debian package
JOBS ?= $(shell nproc)
# The build folders of CMakePresets.json: the presets "default", "sanitize",
# "web" and "play". Dependencies built from source (FreeType's source
# package) are shared by them in build-deps/.
BUILD = build
SANITIZE_BUILD = build-sanitize
WEB_BUILD = build-web
# The game alone, installed into build-play/installed: it plays as an
# installed game, so its jackpot is the player's, in ~/.local/share/quorva,
# which no clean removes.
PLAY_BUILD = build-play
# The Debian package and its test's folders.
DEB_BUILD = build-deb
# Debian's emscripten finds its own Node.js modules there when the machine's
# Node.js is not Debian's.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: play test deps deps-play build build-play build-sanitize web serve deb test-plain test-sanitize \
	test-web test-deb bench clean

deps:
	@scripts/install-deps.sh test

deps-play:
	@scripts/install-deps.sh play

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

build-play: deps-play
	cmake --preset play
	cmake --build --preset play -j $(JOBS)
	cmake --install $(PLAY_BUILD) >/dev/null

play: build-play
	cd $(PLAY_BUILD)/installed && ./games/quorva

# The Debian package, built as Debian builds its games (its unit tests run
# at build time), into $(DEB_BUILD).
deb: deps
	@scripts/build-deb.sh $(DEB_BUILD)

test-plain: build
	ctest --preset default -j $(JOBS)

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(JOBS)

# The browser build played in headless Chromium, held against the headless
# game's pictures.
test-web: web build
	@scripts/web-test.sh $(WEB_BUILD) $(BUILD)

# The package built without its own tests (the ordinary build ran them),
# checked with lintian, and its game run as the menu runs it, in a private
# root.
test-deb: build
	@tests/package/check.sh "$$(scripts/build-deb.sh $(DEB_BUILD) nocheck)" $(BUILD)

# All four suites, whatever each gives, and one line of their results last.
test: build build-sanitize web
	@scripts/test-all.sh $(JOBS) $(BUILD) $(WEB_BUILD) $(DEB_BUILD)

# The game's own work on the headless backend; the window's presents, roll
# and painting at scales 1, 2 and 4 in a virtual X server large enough for
# scale 4; the idle table beside a bare SDL window.
bench: build
	$(BUILD)/bench/quorva_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2600x2000x24" $(BUILD)/bench/quorva_bench_window
	bench/idle_cpu.sh $(BUILD)/app/quorva data $(BUILD)/bench/quorva_bare_window

# Removes the build folders only; a player's jackpot and pictures live
# elsewhere.
clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD) $(PLAY_BUILD) $(DEB_BUILD)
