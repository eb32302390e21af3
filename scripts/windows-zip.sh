#!/usr/bin/env bash
# windows-zip.sh WINDOWS_BUILD MINGW_DEPS: the zip a Windows player unzips and
# plays, quorva-VERSION-windows-x86_64.zip in WINDOWS_BUILD: one folder of
# quorva.exe, the four data files, README.txt and LICENSE.txt (the game's
# licence and the notices of every library linked into the program, from
# their Debian source and binary packages). The text files have Windows' line
# ends. The same inputs give the same zip, byte for byte: every file carries
# the time of the last commit, in a fixed order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
deps=$(cd "$2" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "windows-zip: no project version in $build" >&2; exit 1; }
exe="$build/app/quorva.exe"
[ -f "$exe" ] || { echo "windows-zip: no $exe (build it first)" >&2; exit 1; }
ft_source=$(sed -n 's/^QUORVA_DEPS_DIR:PATH=//p' "$build/CMakeCache.txt")/freetype/source

name="quorva-$version-windows-x86_64"
stage="$build/zip/$name"
rm -rf "$build/zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/quorva.exe" "$exe"  # no symbols: the player needs none
for f in quorva.fon tern.scr ternone.scr terntwo.scr; do cp "$root/data/$f" "$stage/"; done

crlf() { sed 's/\r$//; s/$/\r/'; }
crlf <"$root/docs/windows/README.txt" >"$stage/README.txt"

notice() {  # notice TITLE FILE
  [ -f "$2" ] || { echo "windows-zip: no notice $2" >&2; exit 1; }
  printf '\n\n%s\n%s\n\n' "$1" "$(printf '%*s' ${#1} '' | tr ' ' =)"
  cat "$2"
}
{
  if [ -f "$root/LICENSE" ]; then cat "$root/LICENSE"; else echo "Quorva: the game's own code and data"; fi
  printf '\n\nLibraries built into quorva.exe\n===============================\n'
  notice "SDL2 $(cat "$deps/src/libsdl2/source.version") (window, sound, input)" \
    "$deps/src/libsdl2/source/LICENSE.txt"
  notice "libpng $(cat "$deps/src/libpng1.6/source.version") (pictures)" \
    "$deps/src/libpng1.6/source/LICENSE"
  notice "zlib (libz-mingw-w64)" /usr/share/doc/libz-mingw-w64-dev/copyright
  notice "FreeType (the font reader), under the FreeType License" "$ft_source/docs/FTL.TXT"
  notice "The mingw-w64 runtime" /usr/share/doc/mingw-w64-x86-64-dev/copyright
  notice "The GCC runtime libraries, under the GCC Runtime Library Exception" \
    /usr/share/doc/gcc-mingw-w64-base/copyright
} | crlf >"$stage/LICENSE.txt"

# The time of the last commit for every file, so the zip is the same for the
# same sources.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 946684800)
find "$build/zip" -exec touch -h -d "@$epoch" {} +
zip_file="$build/$name.zip"
rm -f "$zip_file"
(cd "$build/zip" && TZ=UTC find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$zip_file")
echo "$zip_file ($(stat -c %s "$zip_file") bytes)"
