#!/usr/bin/env bash
# Every output is written as an ordinary file of its own: --picture, --notes,
# --speech, their temporary files and --record, each in place of a link (to the
# jackpot file, to a file of the player's, to nowhere), a hard link (to the
# jackpot file, to the recording being replayed, to a file of the player's)
# or a named pipe, end at once with status 2 and a message naming the option
# and the file, and nothing is written anywhere. An ordinary file left there
# is written over as before.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

dir=$(folder outputs "${DATA_FILES[@]}")
cd "$dir"
# The start-up of a session and nothing more: its replay ends at once.
head -n 2 "$(dirname "$0")/../windows/session-linux.txt" >session.txt
echo 'kept apart' >other.txt

# made CASE NAME: NAME made as the case's file.
made() {
  case $1 in
    link_to_the_jackpot) ln -s jackpot.odf "$2" ;;
    link_to_a_file) ln -s other.txt "$2" ;;
    link_to_nowhere) ln -s nowhere.txt "$2" ;;
    hard_link_to_the_jackpot) ln jackpot.odf "$2" ;;
    hard_link_to_the_recording) ln session.txt "$2" ;;
    hard_link_to_a_file) ln other.txt "$2" ;;
    named_pipe) mkfifo "$2" ;;
    *) fail "no case $1" ;;
  esac
}

step "each output and its temporary file in place of each kind of file"
while read -r option output name; do
  if [ "$option" = --record ]; then args=(--record "$output"); else args=(--replay session.txt "$option" "$output"); fi
  for kind in link_to_the_jackpot link_to_a_file link_to_nowhere hard_link_to_the_jackpot \
    hard_link_to_the_recording hard_link_to_a_file named_pipe; do
    what="quorva ${args[*]} with $name as a ${kind//_/ }"
    write_jackpot jackpot.odf 25000000
    cp jackpot.odf "$E2E_WORK/jackpot.before"
    cp session.txt "$E2E_WORK/session.before"
    made "$kind" "$name"
    rc=0
    start=$SECONDS
    timeout 10 "$QUORVA" "${args[@]}" >out 2>err || rc=$?
    [ "$rc" = 2 ] || fail "$what: status $rc, not 2: $(cat err)"
    [ $((SECONDS - start)) -lt 5 ] || fail "$what: it waited"
    grep -qF "quorva: $option $output" err || fail "$what: $(cat err)"
    grep -qF "$name" err || fail "$what: the message names no $name: $(cat err)"
    cmp -s jackpot.odf "$E2E_WORK/jackpot.before" || fail "$what: the jackpot file changed"
    cmp -s session.txt "$E2E_WORK/session.before" || fail "$what: the recording changed"
    [ "$(cat other.txt)" = 'kept apart' ] || fail "$what: other.txt changed"
    [ ! -e nowhere.txt ] || fail "$what: the link was followed to make nowhere.txt"
    for out in out.png out.txt out.txt.part; do
      [ "$out" = "$name" ] || [ ! -e "$out" ] || fail "$what: $out was written"
    done
    rm -f "$name"
  done
done <<'TABLE'
--picture out.png out.png
--notes out.txt out.txt
--notes out.txt out.txt.part
--speech out.txt out.txt
--speech out.txt out.txt.part
--record out.txt out.txt
TABLE

step "ordinary files left in their places are written over"
write_jackpot jackpot.odf 25000000
echo old >out.png
echo old >out.txt
echo old >out.txt.part
timeout 10 "$QUORVA" --replay session.txt --picture out.png --notes out.txt >out 2>err ||
  fail "the replay over ordinary files: $(cat err)"
[ "$(head -c 4 out.png | tail -c 3)" = PNG ] || fail "out.png is no picture"
grep -q '^[a-gA-G] [0-9]* [0-9.]*$' out.txt || fail "out.txt holds no notes: $(cat out.txt)"
[ ! -e out.txt.part ] || fail "the notes' temporary file was left"
echo ok
