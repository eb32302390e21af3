#!/usr/bin/env bash
# Without any display: a game that cannot open its window says so, first and
# alone (what the display libraries say as they look for one stays off the
# terminal, as on a root shell or a console with no session), and ends with
# status 1; its error report still reaches standard error, and the game ends
# with status 1 without waiting for a key no one can type.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR

step "no display, all data files"
play=$(folder play "${DATA_FILES[@]}")
rc=0
(cd "$play" && timeout 20 "$QUORVA") >"$play.out" 2>"$play.err" || rc=$?
[ "$rc" -eq 1 ] || fail "exit status $rc: $(cat "$play.err")"
[ "$(cat "$play.err")" = "Cannot open the game's window: no display" ] ||
  fail "standard error is not the game's line alone: $(cat "$play.err")"

step "no display, no panels"
play=$(folder report quorva.fon)
rc=0
(cd "$play" && timeout 20 "$QUORVA") >"$play.out" 2>"$play.err" || rc=$?
[ "$rc" -eq 1 ] || fail "exit status $rc: $(cat "$play.err")"
grep -q "File not found in module" "$play.err" || fail "standard error does not name the error: $(cat "$play.err")"
grep -q "Hit any key to return to system" "$play.err" || fail "standard error has no prompt"
[ -f "$play/jackpot.odf" ] && [ ! -s "$play/jackpot.odf" ] || fail "no empty jackpot.odf"
