#!/usr/bin/env bash
# replay.sh SOURCE WORK NATIVE_QUORVA PNGCMP [DEPS]: the game cross-built for arm64
# (cmake/aarch64-linux-gnu.cmake, the game alone) replays a committed
# recording (tests/windows/session-linux.txt: card 2 on, two quick picks, a
# play, a spot, a second play) under qemu-user: the same final picture, the
# same notes at the same times and the same jackpot file, byte for byte, as
# the machine's own game replaying it. FreeType, as in every cross build, is
# compiled from its source package, kept in DEPS (WORK/deps unless given).
set -euo pipefail
source_dir=$1 work=$2 native=$3 pngcmp=$4 deps=${5:-$2/deps}
source "$source_dir/tests/data_files.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

build=$work/build
mkdir -p "$work"
step "the game for arm64"
if ! { cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake" \
         -DQUORVA_TESTS=OFF -DQUORVA_BENCH=OFF -DQUORVA_TOOLS=OFF \
         -DQUORVA_DEPS_DIR="$deps" &&
       cmake --build "$build" --target quorva; } >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  fail "the arm64 build failed (see $work/build.log)"
fi
program=$build/app/quorva
machine=$(od -An -tx1 -j18 -N2 "$program" | tr -d ' ')
[ "$machine" = b700 ] || fail "the program is not an arm64 one (ELF machine $machine)"

session=$source_dir/tests/windows/session-linux.txt
for system in arm64 native; do
  dir=$work/$system
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in "${DATA_FILES[@]}"; do cp "$source_dir/data/$f" "$dir/"; done
  # 2500.00, as the recording's game had it.
  printf '\x40\x78\x7d\x01\x00\x00\x00\x00' >"$dir/jackpot.odf"
done
run() {  # run SYSTEM COMMAND...
  local system=$1 rc=0
  shift
  (cd "$work/$system" && "$@" --replay "$session" --picture last.png --notes notes.txt) \
    >"$work/$system.out" 2>"$work/$system.err" || rc=$?
  [ "$rc" = 0 ] || fail "the $system replay ended with status $rc: $(cat "$work/$system.err")"
}
step "the replays"
run arm64 qemu-aarch64 "$program"
run native "$native"

a=$work/arm64 n=$work/native
"$pngcmp" "$a/last.png" "$n/last.png" >/dev/null || fail "the last pictures differ"
cmp "$a/notes.txt" "$n/notes.txt" || fail "the notes differ"
cmp "$a/jackpot.odf" "$n/jackpot.odf" || fail "the jackpot files differ"
cmp -s "$a/jackpot.odf" <(printf '\x40\x78\x7d\x01\x00\x00\x00\x00') && fail "the plays did not reach the jackpot"
step "$(wc -l <"$a/notes.txt") notes, the picture and the jackpot file alike"
