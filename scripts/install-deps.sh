#!/usr/bin/env bash
# Installs the Debian packages that are missing, and nothing when all are
# there; each make target asks only for what it needs:
#
#   scripts/install-deps.sh play     building and playing the game alone
#   scripts/install-deps.sh build    the ordinary build: the game, its tools,
#                                    tests and benchmarks (make build)
#   scripts/install-deps.sh deb      the Debian package's build dependencies,
#                                    from debian/control (make deb)
#   scripts/install-deps.sh web      the browser build (make web)
#   scripts/install-deps.sh windows  the Windows program and its zip
#                                    (make windows)
#   scripts/install-deps.sh test     all of them, and what the tests, the
#                                    fuzzers and the suites of the browser,
#                                    the package and the Windows program need
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

play=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev
  libinih-dev  # the settings file's INI reader
  libspeechd-dev  # --speak
)
build=(
  "${play[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
)
# Building a package at all; what this one needs is read from debian/control.
deb=(dpkg-dev build-essential)
web=(
  cmake ninja-build pkg-config make
  dpkg-dev  # dpkg-source, for FreeType from its source package
  emscripten
  brotli  # the site's brotli copies
  fakeroot  # the tarball's entries owned by root, whoever packs it
)
windows=(
  cmake ninja-build pkg-config make
  dpkg-dev  # dpkg-source, for FreeType, SDL2 and libpng from their source packages
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
)
tests=(
  clang libclang-rt-dev
  xvfb xauth xdotool x11-utils imagemagick
  xfonts-75dpi xfonts-100dpi xfonts-base fonts-wine
  chromium  # the browser tests
  # the site served by Debian's nginx, with its brotli copies
  nginx libnginx-mod-http-brotli-static
  # the Debian package, its checks, and its game run in a private root
  # under a window manager
  debhelper lintian desktop-file-utils appstream man-db bubblewrap openbox
  # the Windows program's tests under Wine
  wine wine64
  icoutils  # wrestool, to read the resources of quorva.exe
  speech-dispatcher  # its server, which the window test of --speak runs
)
# The Debian package cross-built for arm64 (make deb ARCH=arm64) and the
# arm64 game's replay under qemu-user: Debian's cross toolchain and the arm64
# development packages beside the machine's own (multiarch).
arm64=(
  crossbuild-essential-arm64 qemu-user
  libsdl2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 libinih-dev:arm64 libspeechd-dev:arm64
)

build_deps=false
case ${1:-test} in
  play) packages=("${play[@]}") ;;
  build) packages=("${build[@]}") ;;
  deb)
    packages=("${deb[@]}") build_deps=true
    # make deb ARCH=arm64: the cross toolchain and arm64's libraries too.
    if [ "${ARCH:-arm64}" = arm64 ] && [ -n "${ARCH:-}" ] && [ "$(dpkg --print-architecture)" != arm64 ]; then
      packages+=("${arm64[@]}")
    fi
    ;;
  web) packages=("${web[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  test)
    packages=("${build[@]}" "${deb[@]}" "${web[@]}" "${windows[@]}" "${tests[@]}")
    [ "$(dpkg --print-architecture)" = arm64 ] || packages+=("${arm64[@]}")
    build_deps=true
    # Node.js and npm for the browser tests, as Debian has them, unless the
    # machine has its own.
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  *)
    echo "usage: $0 play|build|deb|web|windows|test" >&2
    exit 2
    ;;
esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}
updated=false
update() {
  $updated || apt_get update -qq
  updated=true
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# A cross architecture's packages (arm64's) need that architecture known to dpkg.
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo[@]}" dpkg --add-architecture arm64
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The package's own build dependencies, as debian/control lists them.
if $build_deps && ! (cd "$root" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  echo "Installing the build dependencies of debian/control"
  update
  apt_get build-dep -y -qq --no-install-recommends "$root"
fi
