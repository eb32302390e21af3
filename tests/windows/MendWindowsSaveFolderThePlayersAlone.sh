#!/usr/bin/env bash
# The Windows program's save folder in %APPDATA% is the player's alone, as on
# Linux: a save folder or jackpot file of another user, or a save folder that
# is a link, is refused at start with its reason and the advice line, status
# 1, and nothing is written; the player's own folder and file play.
# Under Wine another Unix user's file belongs to another owner and a link to
# a folder shows as a reparse point; a link to a file shows as the file
# itself, so that case is Windows' own. Who else may write the folder is the
# access list's, which the game leaves to the player's profile.
source "$(dirname "$0")/lib.sh"
unzipped=$(folder unzipped "${DATA_FILES[@]}")
cp "$QUORVA_EXE" "$unzipped/"
export QUORVA_EXE="$unzipped/quorva.exe"
away=$(folder away)  # no data here: the game plays as the installed one
printf 'quorva recording 1\n' >"$E2E_WORK/session.txt"
appdata=$(WINEDEBUG=-all wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
save=$(winepath -u "$appdata\\Quorva" 2>/dev/null)
[ -n "$save" ] || fail "no %APPDATA% in the prefix"
other=65534

# game WANT: the installed game's replay of an empty recording.
game() {
  local rc=0
  (cd "$away" && timeout 60 "$QUORVA" --replay "$E2E_WORK/session.txt") >"$E2E_WORK/out" 2>"$E2E_WORK/err" || rc=$?
  [ "$rc" = "$1" ] || fail "status $rc, not $1: $(cat "$E2E_WORK/err")"
}

step "the player's own folder, made by the game"
game 0
[ "$(jackpot_units "$save/jackpot.odf")" -eq 0 ] || fail "no jackpot file made in $save"

step "planted folders and files"
# Each row: a name, whether it needs root (to give a file another owner),
# the words of the refusal (@ for the save folder's Windows path), and what
# plants it in $save.
choose="to keep it elsewhere, start the game in a folder of its data files that you may write"
while IFS='|' read -r name root says plant; do
  [ "$root" = no ] || [ "$(id -u)" = 0 ] || continue
  rm -rf "$save" "$E2E_WORK/mine"
  mkdir -p "$E2E_WORK/mine"
  write_jackpot "$E2E_WORK/mine/jackpot.odf" 7
  cp "$E2E_WORK/mine/jackpot.odf" "$E2E_WORK/before.odf"
  eval "$plant"
  game 1
  grep -qF "quorva: ${says//@/$appdata\\Quorva}; the game keeps its jackpot only where the player alone can write" \
    "$E2E_WORK/err" || fail "$name: $(cat "$E2E_WORK/err")"
  grep -qF "quorva: the jackpot file $appdata\\Quorva\\jackpot.odf cannot be read and written; check it and its folder; $choose" \
    "$E2E_WORK/err" || fail "$name: no advice: $(cat "$E2E_WORK/err")"
  cmp -s "$E2E_WORK/mine/jackpot.odf" "$E2E_WORK/before.odf" || fail "$name: the player's file was written"
done <<'TABLE'
a folder of another user|yes|@ belongs to another user|mkdir "$save"; chown $other "$save"
a folder that is a link|no|@ is a link|ln -s "$E2E_WORK/mine" "$save"
a jackpot file of another user|yes|@\jackpot.odf belongs to another user|mkdir "$save"; write_jackpot "$save/jackpot.odf" 7; chown $other "$save/jackpot.odf"
TABLE

step "the player's own folder again"
rm -rf "$save"
mkdir "$save"
write_jackpot "$save/jackpot.odf" 7
game 0
[ "$(jackpot_units "$save/jackpot.odf")" -eq 7 ] || fail "the player's jackpot file changed"
