#!/usr/bin/env bash
# windows-test.sh WINDOWS_BUILD BUILD [CASE...]: the Windows program's tests
# (tests/windows/*.sh, or the cases named) under Wine, each case in an X
# server of its own with a window manager and a Wine prefix of its own, all
# cases at once (a 1024x768 screen, or the size a case names in a line
# "# screen: WIDTHxHEIGHT"); BUILD is the Linux build whose game and test tools the cases
# hold the Windows program against. Prints each case's result and the time
# the whole took; the cases' folders stay in WINDOWS_BUILD/test-output.
#
# Two of the Linux window tests have no Windows case: the signals that close
# the game (tests/e2e/close_signal.sh) and the sleep of the idle table
# (tests/e2e/asleep.sh). Under Wine signals and idle wakeups are Wine's own,
# not the game's; the Windows side of closing from outside is the session's
# end (MendSessionEndClosesTheGame.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shift 2
started=$SECONDS

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  for f in "$root"/tests/windows/*.sh; do
    case $(basename "$f") in lib.sh | wine.sh) ;; *) cases+=("$(basename "$f" .sh)") ;; esac
  done
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One prefix made once for this build and this Wine; every case starts from a
# copy of it (hard links, made in a moment; Wine replaces the files it
# changes, its registry, rather than writing into them).
wine_version=$(wine --version 2>/dev/null || true)
[ -n "$wine_version" ] || { echo "windows-test: Wine is missing" >&2; exit 1; }
template="$windows/wine/template"
if [ "$(cat "$windows/wine/version" 2>/dev/null)" != "$wine_version" ] || [ ! -f "$template/system.reg" ]; then
  rm -rf "$windows/wine"
  mkdir -p "$windows/wine"
  echo "windows-test: making a Wine prefix ($wine_version)"
  WINEPREFIX="$template" wineboot -i >"$windows/wine/wineboot.log" 2>&1
  WINEPREFIX="$template" wineserver -w
  echo "$wine_version" >"$windows/wine/version"
fi

out="$windows/test-output"
rm -rf "$out"
mkdir -p "$out"
export QUORVA_EXE="$windows/app/quorva.exe" QUORVA_NATIVE="$build/app/quorva" \
       QUORVA_FILES_CHECK="$windows/tests/windows/quorva_files_check.exe" \
       QUORVA_SNAP="$build/tests/quorva_snap" QUORVA_PNGCMP="$build/tests/quorva_pngcmp" \
       QUORVA_WMCLOSE="$build/tests/quorva_wmclose" QUORVA_TONES="$build/tests/quorva_tones" \
       QUORVA_DATA="$root/data" QUORVA_SOURCE="$root" SDL_AUDIODRIVER=dummy

run_case() {
  local name=$1 prefix="$out/$1.wine"
  cp -al "$template" "$prefix"
  # The registry is written in place at times: copies of its own.
  local reg
  for reg in "$template"/*.reg; do rm -f "$prefix/$(basename "$reg")"; cp "$reg" "$prefix/"; done
  local screen
  screen=$(sed -n 's/^# screen: //p' "$root/tests/windows/$name.sh")
  local begun=$SECONDS rc=0
  WINEPREFIX="$prefix" E2E_WORK="$out/$name" timeout 600 \
    bash "$root/tests/e2e/xrun.sh" "${screen:-1024x768}" "$root/tests/windows/$name.sh" >"$out/$name.log" 2>&1 || rc=$?
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  echo "$rc $((SECONDS - begun))" >"$out/$name.result"
}

for name in "${cases[@]}"; do
  [ -f "$root/tests/windows/$name.sh" ] || { echo "windows-test: no case $name" >&2; exit 2; }
  run_case "$name" &
done
wait

failed=0
for name in "${cases[@]}"; do
  read -r rc took <"$out/$name.result" || { rc=1; took=?; }
  if [ "$rc" = 0 ]; then
    printf '  passed  %-22s %4s s\n' "$name" "$took"
  else
    printf '  FAILED  %-22s %4s s  (status %s)\n' "$name" "$took" "$rc"
    sed 's/^/      | /' "$out/$name.log" | tail -n 25
    failed=$((failed + 1))
  fi
done
echo "Windows tests under Wine: $(( ${#cases[@]} - failed )) of ${#cases[@]} cases passed in $((SECONDS - started)) s (output: $out)"
[ "$failed" -eq 0 ]
