#!/usr/bin/env bash
# The installed game's save folder is the player's alone: in a shared
# XDG_DATA_HOME, a save folder or jackpot file planted by another user, a
# link, or one that others may write is refused with its reason and the
# advice line, and nothing is written; a missing one is made with mode 0700.
# A home folder that does not exist is reported and not made.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

work=$(folder save-folder)
printf 'quorva recording 1\n' >"$work/session.txt"
mkdir "$work/away"  # a folder without data: the game plays as the installed one
other=65534

# game WANT: the installed game's replay with XDG_DATA_HOME=$work/shared.
game() {
  local want=$1 rc=0
  (cd "$work/away" && XDG_DATA_HOME="$work/shared" \
    timeout 20 "$QUORVA" --replay "$work/session.txt") >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" = "$want" ] || fail "status $rc, not $want: $(cat "$work/err")"
}

step "planted folders, files and modes"
# Each row: a name, whether it needs root (to plant another user's file), the
# words of the refusal, and what plants it in $save.
choose="to keep it elsewhere, start the game with XDG_DATA_HOME set to a folder you may write"
while IFS='|' read -r name root says plant; do
  [ "$root" = no ] || [ "$(id -u)" = 0 ] || continue
  rm -rf "$work/shared" "$work/mine"
  mkdir -m 1777 "$work/shared"
  mkdir -m 700 "$work/mine"
  write_jackpot "$work/mine/victim" 7
  cp "$work/mine/victim" "$work/victim-before"
  save="$work/shared/quorva"
  eval "$plant"
  game 1
  grep -qF "quorva: ${says//@/$save}; the game keeps its jackpot only where the player alone can write" "$work/err" ||
    fail "$name: $(cat "$work/err")"
  grep -qxF "quorva: the jackpot file $save/jackpot.odf cannot be read and written; check it and its folder; $choose" \
    "$work/err" ||
    fail "$name: no advice: $(cat "$work/err")"
  cmp -s "$work/mine/victim" "$work/victim-before" || fail "$name: the player's file was written"
  [ ! -e "$work/mine/jackpot.odf" ] || fail "$name: a jackpot file was made outside the save folder"
done <<'TABLE'
a folder others may write|no|@ can be written by other users|mkdir -m 777 "$save"
a folder of another user|yes|@ belongs to another user|mkdir -m 700 "$save"; chown $other "$save"
a folder that is a link|no|@ is a link|ln -s "$work/mine" "$save"
a jackpot file linked to the player's file|no|@/jackpot.odf is a link|mkdir -m 700 "$save"; ln -s "$work/mine/victim" "$save/jackpot.odf"
a jackpot file others may write|no|@/jackpot.odf can be written by other users|mkdir -m 700 "$save"; write_jackpot "$save/jackpot.odf" 7; chmod 666 "$save/jackpot.odf"
a jackpot file of another user|yes|@/jackpot.odf belongs to another user|mkdir -m 700 "$save"; write_jackpot "$save/jackpot.odf" 7; chown $other "$save/jackpot.odf"
TABLE

step "a missing save folder is made, the player's alone"
rm -rf "$work/shared"
mkdir -m 1777 "$work/shared"
# This build's installed data folder may hold no data: the jackpot's load
# comes first all the same.
(cd "$work/away" && XDG_DATA_HOME="$work/shared" timeout 20 "$QUORVA" --replay "$work/session.txt") \
  >"$work/out" 2>"$work/err" || true
[ "$(stat -c %a "$work/shared/quorva")" = 700 ] || fail "the save folder's mode is $(stat -c %a "$work/shared/quorva")"
[ -f "$work/shared/quorva/jackpot.odf" ] || fail "no jackpot file in the save folder"

step "MendUnwritableSaveFoundAtStart: a jackpot file that cannot be written ends the replay at once"
rm -rf "$work/shared"
mkdir -m 700 "$work/shared" "$work/shared/quorva"
write_jackpot "$work/shared/quorva/jackpot.odf" 25000000
cp "$work/shared/quorva/jackpot.odf" "$work/jackpot-before"
# Only an open for writing tells: a read-only file, or for root, whom no
# mode stops, one the file system keeps from any change (where it can).
unwritable=no
if [ "$(id -u)" != 0 ]; then
  chmod 400 "$work/shared/quorva/jackpot.odf" && unwritable=yes
elif chattr +i "$work/shared/quorva/jackpot.odf" 2>/dev/null; then
  unwritable=yes
fi
if [ "$unwritable" = yes ]; then
  start=$SECONDS
  game 1
  chattr -i "$work/shared/quorva/jackpot.odf" 2>/dev/null || true
  grep -qx "Path/File access error in module jackpot" "$work/err" || fail "no report: $(cat "$work/err")"
  grep -qF "quorva: the jackpot file $work/shared/quorva/jackpot.odf cannot be read and written" "$work/err" ||
    fail "no advice: $(cat "$work/err")"
  [ $((SECONDS - start)) -lt 5 ] || fail "the replay took $((SECONDS - start)) s"
  cmp -s "$work/shared/quorva/jackpot.odf" "$work/jackpot-before" || fail "the jackpot file changed"
else
  echo "-- (no way here to make a file that root cannot write: left out)"
fi
chmod 600 "$work/shared/quorva/jackpot.odf"

step "MendNoHomeNoSave: a home folder that does not exist"
rm -rf "$work/shared"
(cd "$work/away" && HOME="$work/no-such-home" XDG_DATA_HOME='' timeout 20 "$QUORVA" --replay "$work/session.txt") \
  >"$work/out" 2>"$work/err" && fail "a game without a home folder played"
grep -qxF "quorva: the home folder $work/no-such-home does not exist; the game makes no folder for its jackpot file" \
  "$work/err" || fail "$(cat "$work/err")"
grep -qx "Path not found in module jackpot" "$work/err" || fail "no report: $(cat "$work/err")"
[ ! -e "$work/no-such-home" ] || fail "the missing home folder was made"
echo ok
