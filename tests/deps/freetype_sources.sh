#!/usr/bin/env bash
# The private sources of scripts/freetype-source.sh: every binary source of
# the machine, one-line or deb822, turns into a source-package entry with its
# options kept; source entries, comments and other types are left out; a
# machine without binary sources is refused.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/freetype-source.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check NAME EXPECTED-FILE ACTUAL-FILE
  if ! diff -u "$2" "$3"; then echo "FAIL: $1"; fail=1; fi
}

etc="$work/etc"
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<'LIST'
# deb http://mirror.invalid/old stable main
deb http://mirror.invalid/debian stable main contrib
  deb [arch=amd64 signed-by=/k.gpg] http://mirror.invalid/extra stable main
deb-src http://mirror.invalid/debian stable main
LIST
cat >"$etc/sources.list.d/more.list" <<'LIST'
deb	http://mirror.invalid/tab stable main
LIST
cat >"$etc/sources.list.d/site.sources" <<'LIST'
# the main archive
Types: deb
URIs: http://mirror.invalid/debian
Suites: stable stable-updates
Components: main
Signed-By: /usr/share/keyrings/k.gpg

types: deb-src
URIs: http://mirror.invalid/only-source
Suites: stable
Components: main

Types: deb deb-src
URIs: http://mirror.invalid/both
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
LIST
cat >"$etc/sources.list.d/source-only.sources" <<'LIST'
Types: deb-src
URIs: http://mirror.invalid/only-source
Suites: stable
Components: main
LIST
cat >"$etc/sources.list.d/ignored.list.disabled" <<'LIST'
deb http://mirror.invalid/disabled stable main
LIST

QUORVA_APT_ETC="$etc" bash "$script" --sources-only "$work/out"
cat >"$work/want.list" <<'LIST'
deb-src http://mirror.invalid/debian stable main contrib
deb-src [arch=amd64 signed-by=/k.gpg] http://mirror.invalid/extra stable main
deb-src	http://mirror.invalid/tab stable main
LIST
cat >"$work/want.sources" <<'LIST'
Types: deb-src
URIs: http://mirror.invalid/debian
Suites: stable stable-updates
Components: main
Signed-By: /usr/share/keyrings/k.gpg

Types: deb-src
URIs: http://mirror.invalid/both
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc

LIST
check "one-line sources" "$work/want.list" "$work/out/apt/sources.list"
check "deb822 sources" "$work/want.sources" "$work/out/apt/sources.list.d/site.sources"
if [ "$(ls "$work/out/apt/sources.list.d")" != site.sources ]; then
  echo "FAIL: files without binary sources are not left out: $(ls "$work/out/apt/sources.list.d")"
  fail=1
fi

# Nothing to take the package from: refused, with the reason.
mkdir -p "$work/bare/sources.list.d"
cp "$etc/sources.list.d/source-only.sources" "$work/bare/sources.list.d/"
if QUORVA_APT_ETC="$work/bare" bash "$script" --sources-only "$work/out2" 2>"$work/err"; then
  echo "FAIL: a machine without binary sources was accepted"; fail=1
elif ! grep -q "no apt sources" "$work/err"; then
  echo "FAIL: no reason given: $(cat "$work/err")"; fail=1
fi
[ $fail -eq 0 ] && echo "freetype sources: all cases pass"
exit $fail
