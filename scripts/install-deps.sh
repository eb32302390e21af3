#!/usr/bin/env bash
# Installs the Debian packages the build, the game and its tests use, when
# any is missing. Does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev pkg-config make
  libsdl2-dev libx11-dev libfreetype-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev  # dpkg-source, for FreeType from its source package
  xvfb xauth xdotool x11-utils imagemagick
  xfonts-75dpi xfonts-100dpi xfonts-base fonts-wine
  emscripten chromium  # the browser build and its tests
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev  # the Windows program
  wine wine64 openbox zip  # its tests under Wine, in a virtual X server with a window manager
)
# Node.js and npm for the browser tests, as Debian has them, unless the
# machine has its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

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
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
