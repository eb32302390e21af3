#!/usr/bin/env bash
# mingw-deps.sh DEST: SDL2 and libpng for 64-bit Windows, static libraries
# built with Debian's mingw-w64 from Debian's source packages
# (scripts/debian-source.sh takes the newest version the archive serves).
# zlib is Debian's libz-mingw-w64-dev.
#
# The result is kept in DEST/<stamp>/prefix, where the stamp is made of the
# source versions, the toolchain's versions and this script and the toolchain
# file themselves: a second call with the same stamp does nothing. DEST/prefix
# links to the prefix of the last call (the "windows" preset builds against
# it). Prints the prefix on the last line of standard output.
#
# SDL2 is built with only what the game uses (video through the window's own
# surface, audio, events, threads, timers, and the joystick subsystem under
# the game controllers, with Windows' own XInput, DirectInput and raw input);
# render, haptic, sensor, HID, power, locale, OpenGL and Vulkan are left out.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: mingw-deps.sh DEST" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
dest=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32

for tool in $triple-gcc-posix $triple-g++-posix cmake ninja; do
  command -v "$tool" >/dev/null || { echo "mingw-deps: $tool is missing" >&2; exit 1; }
done
if [ ! -f /usr/$triple/lib/libz.a ]; then
  echo "mingw-deps: zlib for mingw-w64 is missing (libz-mingw-w64-dev)" >&2
  exit 1
fi

sdl_src=$(bash "$here/debian-source.sh" libsdl2 "$dest/src/libsdl2" | tail -n 1)
png_src=$(bash "$here/debian-source.sh" libpng1.6 "$dest/src/libpng1.6" | tail -n 1)
sdl_version=$(cat "$dest/src/libsdl2/source.version")
png_version=$(cat "$dest/src/libpng1.6/source.version")

stamp_text=$(
  echo "libsdl2 $sdl_version"
  echo "libpng1.6 $png_version"
  $triple-g++-posix --version | head -n 1
  dpkg-query -W -f='${Package} ${Version}\n' mingw-w64-x86-64-dev libz-mingw-w64-dev 2>/dev/null || true
  sha256sum "$0" "$toolchain" | cut -d' ' -f1
)
stamp=$(echo "$stamp_text" | sha256sum | cut -c1-16)
out="$dest/$stamp"
prefix="$out/prefix"
if [ -f "$out/done" ]; then
  ln -sfn "$stamp/prefix" "$dest/prefix"
  echo "$prefix"
  exit 0
fi

rm -rf "$out"
mkdir -p "$out"
log="$out/build.log"
echo "mingw-deps: building SDL2 $sdl_version and libpng $png_version for Windows (log: $log)" >&2
run() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "mingw-deps: failed: $*" >&2
    exit 1
  fi
}
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DQUORVA_MINGW_PREFIX="$prefix")

run cmake -S "$sdl_src" -B "$out/sdl2" "${common[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF
run cmake --build "$out/sdl2"
run cmake --install "$out/sdl2"

run cmake -S "$png_src" -B "$out/libpng" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
run cmake --build "$out/libpng"
run cmake --install "$out/libpng"

# The prefix holds static libraries only, so what a static link needs is what
# every link needs.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
  sed -i -E -e '/^Libs:/{N;s/\n?Libs.private:/ /}' "$pc"
done

echo "$stamp_text" >"$out/versions"
touch "$out/done"
ln -sfn "$stamp/prefix" "$dest/prefix"
echo "mingw-deps: SDL2 $sdl_version and libpng $png_version ready" >&2
echo "$prefix"
