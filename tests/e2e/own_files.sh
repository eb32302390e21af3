#!/usr/bin/env bash
# The program's outputs never write over its own files: --picture, --notes,
# --speech and --record aimed at the jackpot file, a data file or the recording being
# replayed (by its name, another path or a link) end with status 2 and a
# message naming both, and leave the file as it was. A named pipe as the
# recording is refused at once, as outputs.sh shows for every output.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

dir=$(folder own "${DATA_FILES[@]}")
cd "$dir"
write_jackpot jackpot.odf 25000000
printf 'quorva recording 1\n' >session.txt
ln -s jackpot.odf link.odf

# refused WHAT FILE ARG...: the game with the options ends with status 2 at
# once, its message naming the output and WHAT, and FILE is unchanged.
refused() {
  local what=$1 file=$2 rc=0
  shift 2
  cp "$file" "$E2E_WORK/before"
  timeout 10 "$QUORVA" "$@" >out 2>err || rc=$?
  [ "$rc" = 2 ] || fail "quorva $*: status $rc, not 2: $(cat err)"
  grep -q "^quorva: --[a-z]* [^ ]* would write over ${what//_/ } " err || fail "quorva $*: $(cat err)"
  cmp -s "$file" "$E2E_WORK/before" || fail "quorva $*: $file changed"
}

step "each output aimed at each own file"
while read -r what file; do
  for out in "$file" "./$file" "../own/$file"; do
    refused "$what" "$file" --replay session.txt --picture "$out"
    refused "$what" "$file" --replay session.txt --notes "$out"
    refused "$what" "$file" --replay session.txt --speech "$out"
    refused "$what" "$file" --record "$out"
  done
done <<'TABLE'
the_jackpot_file jackpot.odf
the_data_file tern.scr
the_data_file terntwo.scr
the_data_file quorva.fon
TABLE
refused "the jackpot file" jackpot.odf --replay session.txt --picture link.odf
refused "the recording being replayed" session.txt --replay session.txt --picture session.txt
refused "the recording being replayed" session.txt --replay session.txt --notes ./session.txt
refused "the jackpot file" jackpot.odf --replay session.txt --speech link.odf

step "the installed game's jackpot file"
home=$(folder own-home)
mkdir -m 700 "$home/share"
(cd "$home" && XDG_DATA_HOME="$home/share" timeout 10 "$QUORVA" --replay "$dir/session.txt" >/dev/null 2>&1) || true
[ -f "$home/share/quorva/jackpot.odf" ] || fail "the installed replay made no jackpot file"
(cd "$home" && XDG_DATA_HOME="$home/share" refused "the jackpot file" "$home/share/quorva/jackpot.odf" \
  --replay "$dir/session.txt" --picture "$home/share/quorva/jackpot.odf")

step "a named pipe as the recording"
mkfifo pipe.txt
rc=0
start=$SECONDS
timeout 10 "$QUORVA" --record pipe.txt >out 2>err || rc=$?
[ "$rc" = 2 ] || fail "--record onto a named pipe: status $rc, not 2: $(cat err)"
grep -q '^quorva: --record pipe.txt: pipe.txt is a named pipe' err || fail "$(cat err)"
[ $((SECONDS - start)) -lt 5 ] || fail "--record onto a named pipe waited"
echo ok
