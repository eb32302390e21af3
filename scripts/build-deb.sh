#!/usr/bin/env bash
# Builds the Debian package from this checkout, the way Debian builds its
# games (debhelper, the debian/ folder), into OUT_DIR:
#
#   scripts/build-deb.sh OUT_DIR [nocheck]
#
# With ARCH set to another Debian architecture than the machine's (arm64),
# the package is cross-built for it with Debian's cross toolchain against
# that architecture's development packages (multiarch); its unit tests,
# which cannot run here, are left out.
#
# The sources (every file git knows or would add) are copied to
# OUT_DIR/quorva-VERSION first, since dpkg-buildpackage writes its results
# into the folder above the source tree. With nocheck the unit tests are not
# built or run. Prints the package's path.
set -euo pipefail

out=$1
profile=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
src=$out/quorva-$version
rm -rf "$src" "$out"/quorva_*  # the last build's results too, so one package is left
mkdir -p "$src"
(cd "$here" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$src"

# The package's time stamps are the last commit's, as the Windows zip's and
# the site's are, unless SOURCE_DATE_EPOCH says otherwise.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Timestamp)
  export SOURCE_DATE_EPOCH
fi

# DEB_BUILD_OPTIONS as words, each one a flag: the caller's, nocheck for that
# profile, and parallel= unless the caller gave one.
read -ra flags <<<"${DEB_BUILD_OPTIONS:-}"
options=()
build_arch=$(dpkg --print-architecture)
arch=${ARCH:-$build_arch}
if [ "$arch" != "$build_arch" ]; then
  profile=nocheck
  options+=(-a"$arch" -Pcross)
fi
if [ "$profile" = nocheck ]; then
  flags=(nocheck "${flags[@]}")
  options+=(-Pnocheck)
  [ "$arch" = "$build_arch" ] || options=(-a"$arch" -Pcross,nocheck)
fi
case " ${flags[*]} " in
  *" parallel="*) ;;
  *) flags+=("parallel=$(nproc)") ;;
esac
export DEB_BUILD_OPTIONS="${flags[*]}"
log=$out/build-$arch.log
(cd "$src" && dpkg-buildpackage -b -us -uc "${options[@]}") >"$log" 2>&1 || {
  tail -n 40 "$log" >&2
  echo "build-deb: dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
}
rm -rf "$src"
ls "$out"/quorva_"$version"_"$arch".deb
