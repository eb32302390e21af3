#!/usr/bin/env bash
# The game's command line, without any display: --help, an unknown option,
# and replays that need no window: a recording holding only its first line
# is a start-up followed by Escape; one that cannot be read or is of another
# version ends with its status and writes nothing, not even a jackpot file.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

dir=$(folder options "${DATA_FILES[@]}")
rest=$(expect rest "$dir")
cd "$dir"

# run WANT ARG...: the game with the options; its output in out and err.
run() {
  local want=$1 rc=0
  shift
  timeout 20 "$QUORVA" "$@" >out 2>err || rc=$?
  [ "$rc" = "$want" ] || fail "quorva $*: status $rc, not $want: $(cat err)"
}

step "--help"
run 0 --help
grep -q '^usage: quorva ' out || fail "no usage on standard output: $(cat out)"
grep -q -- '--replay FILE' out || fail "the usage does not list --replay"
[ ! -s err ] || fail "--help wrote to standard error: $(cat err)"

step "unknown options"
for args in "--bogus" "-x" "stray" "--record" "--picture p.png"; do
  # shellcheck disable=SC2086
  run 2 $args
  grep -q '^usage: quorva ' err || fail "quorva $args: no usage on standard error"
  [ ! -s out ] || fail "quorva $args wrote to standard output"
done
grep -q '^quorva: --picture goes with --replay$' err || fail "the reason is missing: $(cat err)"
[ ! -e jackpot.odf ] || fail "a refused command line made a jackpot file"

step "replay of a recording that holds only its first line"
printf 'quorva recording 1\n' >empty.txt
run 0 --replay empty.txt --picture empty.png --notes notes.txt
[ "$(differs "$rest" empty.png)" = 0 ] || fail "the replay's picture is not the resting table"
[ "$(cut -c1 notes.txt | tr -d '\n')" = abcdefgccdefgccdefgc ] || fail "notes: $(cut -c1 notes.txt | tr -d '\n')"
[ "$(jackpot_units jackpot.odf)" = 0 ] || fail "the jackpot file holds $(jackpot_units jackpot.odf)"
rm jackpot.odf

step "replays that cannot start"
printf 'quorva recording 4\n' >v3.txt
run 3 --replay v3.txt --picture v3.png
grep -qx 'quorva: v3.txt: line 1: a recording of version 4; this game reads versions 1 to 3' err || fail "$(cat err)"
run 1 --replay missing.txt --picture missing.png
grep -q '^quorva: cannot read missing.txt: ' err || fail "$(cat err)"
[ ! -e v3.png ] && [ ! -e missing.png ] && [ ! -e jackpot.odf ] || fail "a replay that could not start wrote files"
