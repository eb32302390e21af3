#!/usr/bin/env bash
# The window's speech: the game started with --speak (and --record) speaks
# through the desktop's speech server, here one of the test's own whose
# voice writes each sentence it is given to a file. A round by the keys:
# card 1's Quick Pick, then Play, then F2 (speech off: it says so, and says
# nothing more), F2 again (on), Escape. What the server received is the
# replay's --speech of the same recording, with the speech key's own words
# where F2 was pressed; F2 reached no key buffer, and kept the speech in the
# settings file, which the recording does not name. A second game, with no
# server to be found, plays on and says so once on standard error.
source "$(dirname "$0")/lib.sh"

pointer_round_folders
speechd=$E2E_WORK/speechd
rm -rf "$speechd"
mkdir -p "$speechd/conf/modules" "$speechd/home" "$speechd/run" "$speechd/log"
said=$speechd/said.txt
cat >"$speechd/conf/speechd.conf" <<CONF
CommunicationMethod "unix_socket"
AudioOutputMethod "libao"
AddModule "said" "sd_generic" "said.conf"
DefaultModule said
DefaultLanguage "en"
CONF
cat >"$speechd/conf/modules/said.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $said"
AddVoice "en" "MALE1" "said"
GenericLanguage "en" "en" "utf-8"
# Each sentence whole, as it was given.
GenericDelimiters "~"
GenericMaxChunkLength 4000
CONF
# The module opens a sound device it never uses: libao's silent one.
echo "default_driver=null" >"$speechd/home/.libao"
HOME=$speechd/home XDG_RUNTIME_DIR=$speechd/run speech-dispatcher -s -t 0 -C "$speechd/conf" \
  -S "$speechd/socket" -c unix_socket -L "$speechd/log" -P "$speechd/pid" >"$speechd/server.out" 2>&1 &
server=$!
stop_server() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; stop_wm; }
trap stop_server EXIT
wait_file "$speechd/socket" 20
export SPEECHD_ADDRESS=unix_socket:$speechd/socket

# said_has TEXT: the server has been given the line TEXT.
said_has() { [ -f "$said" ] && grep -qxF "$1" "$said"; }

xdotool mousemove 0 0
start_game "$play" --speak --record "$session"
wait_window
wait_startup
wait_until 20 "the start said" said_has "Speech on"

step "Right, Down, Enter: card 1's quick pick"
type_key Right
sleep 0.5
type_key Down
pointer_at 43 93
sleep 0.5
type_key Return
wait_until 40 "the quick pick said" grep -q "^Card 1 quick pick: " "$said"
step "to Play and Enter"
for key in Down Down Down Right Right; do type_key "$key"; sleep 0.5; done
pointer_at 558 437
type_key Return
wait_until 60 "the play said" grep -q "^Bank " "$said"

step "F2: speech off; F2: on again"
type_key F2
wait_until 10 "speech off said" said_has "Speech off"
type_key Right  # said by no one
sleep 1
type_key F2
on_again() { [ "$(grep -c '^Speech on$' "$said")" = 2 ]; }
wait_until 10 "speech on again" on_again
type_key Left
sleep 1
type_key Escape
wait_exit 0 10
grep -qx "speech = on" "$play/settings.ini" || fail "F2 did not keep the speech: $(cat "$play/settings.ini")"
! grep -qi speech "$session" || fail "the recording names the speech: $(head -n 1 "$session")"

step "the same sentences as the replay's"
(cd "$replay" && "$QUORVA" --replay "$session" --speech "$E2E_WORK/replayed.txt") >"$E2E_WORK/replay.out" 2>&1 ||
  fail "the replay failed: $(cat "$E2E_WORK/replay.out")"
# The replay says everything; the server heard all but the place said
# while speech was off, and the key's own words.
grep -vxF -e "Speech on" -e "Speech off" "$said" >"$E2E_WORK/heard.txt"
off_place=$(sed -n "$(($(grep -c '' "$E2E_WORK/heard.txt") + 1))p" "$E2E_WORK/replayed.txt")
grep -vxF -e "$off_place" "$E2E_WORK/replayed.txt" >"$E2E_WORK/expected-heard.txt" || true
diff -u "$E2E_WORK/expected-heard.txt" "$E2E_WORK/heard.txt" || fail "the server heard other sentences than the replay says"
[ "$(head -n 1 "$said")" = "Speech on" ] || fail "the first words were not 'Speech on'"
grep -q "^Ball 6: " "$said" || fail "no sixth ball said"
! grep -q '^key ' "$session" || [ "$(grep '^key ' "$session" | cut -d' ' -f3 | sort -u)" = 27 ] ||
  fail "F2 reached the game: $(grep '^key ' "$session" | tr '\n' ' ')"

step "no speech server: the game plays on and says so once"
stop_server
trap stop_wm EXIT
export SPEECHD_ADDRESS=unix_socket:$speechd/none
lone=$(folder lone "${DATA_FILES[@]}")
start_game "$lone" --speak
wait_window
type_key F2 F2
wait_startup
type_key Escape
wait_exit 0 10
[ "$(grep -c 'no speech' "$lone.err")" = 1 ] || fail "standard error: $(cat "$lone.err")"
