#!/usr/bin/env bash
# No sound device at all (Wine's sound drivers left out, no SDL driver
# chosen): the notes keep their time in silence, so the start-up's 20 notes
# of 0.5 s still take 10 s before the Escape typed at once is read.
source "$(dirname "$0")/lib.sh"
start_wm
unset SDL_AUDIODRIVER
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv,wineoss.drv="

play=$(folder play "${DATA_FILES[@]}")
start_game "$play"
wait_window 60
sleep 1  # a window just shown may not take keys yet
type_key Escape
wait_exit 0 30
startup_was_read "$(since_window)" "$play"
