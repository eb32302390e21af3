#!/usr/bin/env bash
# Installs the Debian packages that are missing, and nothing when all are
# there:
#
#   scripts/install-deps.sh play   what building and playing the game need
#   scripts/install-deps.sh test   that, and what the tests, the fuzzers,
#                                  the browser build, the package and the
#                                  Windows program need
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev
)
tests=(
  clang libclang-rt-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev  # dpkg-source, for FreeType from its source package
  xvfb xauth xdotool x11-utils imagemagick
  xfonts-75dpi xfonts-100dpi xfonts-base fonts-wine
  emscripten chromium  # the browser build and its tests
  # the Debian package, its checks, and its game run in a private root
  # under a window manager
  debhelper lintian desktop-file-utils appstream man-db bubblewrap openbox
  # the Windows program, its zip, and its tests under Wine
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev zip wine wine64
  icoutils  # wrestool, to read the resources of quorva.exe
)
# The Debian package cross-built for arm64 (make deb ARCH=arm64) and the
# arm64 game's replay under qemu-user: Debian's cross toolchain and the arm64
# development packages beside the machine's own (multiarch).
arm64=(
  crossbuild-essential-arm64 qemu-user
  libsdl2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64
)

case ${1:-test} in
  play) packages=("${play[@]}") ;;
  test)
    packages=("${play[@]}" "${tests[@]}")
    [ "$(dpkg --print-architecture)" = arm64 ] || packages+=("${arm64[@]}")
    # Node.js and npm for the browser tests, as Debian has them, unless the
    # machine has its own.
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo[@]}" dpkg --add-architecture arm64
fi
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
