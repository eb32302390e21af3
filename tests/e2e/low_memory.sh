#!/usr/bin/env bash
# The window game under a limit of its address space, from 20000 KB up, all
# limits at once: each run either never gets past the system's loader of its
# libraries, ends with status 1 and "Out of memory", or plays and closes on
# SIGTERM with status 0. Where a build's memory runs out differs with its
# build type, and under some limits a library (the X library, in SDL's start
# of the display) faults or aborts on its own: a run may end by a signal only
# inside a library, as quorva_crash_where, preloaded, names it, and never in
# the game's own code (an abort of the C++ runtime on the game's behalf is
# the game's).
source "$(dirname "$0")/lib.sh"
: "${QUORVA_CRASH_WHERE:?}"

limits=$(seq 20000 1000 40000)
declare -A pids
for limit in $limits; do
  play=$(folder "play-$limit" "${DATA_FILES[@]}")
  (cd "$play" && ulimit -v "$limit" && LD_PRELOAD=$QUORVA_CRASH_WHERE exec "$QUORVA") >"$play.out" 2>"$play.err" &
  pids[$limit]=$!
done
sleep 6
played=0
for limit in $limits; do
  pid=${pids[$limit]} err="$E2E_WORK/play-$limit.err" rc=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    [ "$rc" = 0 ] || fail "ulimit -v $limit: the game ended with status $rc on SIGTERM: $(cat "$err")"
    played=$((played + 1))
    continue
  fi
  wait "$pid" || rc=$?
  step "ulimit -v $limit: status $rc: $(head -n 1 "$err")"
  case $rc in
    127) grep -q 'error while loading shared libraries' "$err" || fail "ulimit -v $limit: $(cat "$err")" ;;
    1) grep -q 'Out of memory' "$err" || fail "ulimit -v $limit: status 1 without Out of memory: $(cat "$err")" ;;
    13[0-9] | 14[0-9] | 15[0-9])
      where=$(sed -n 's/^crash: SIG[A-Z0-9]* in //p' "$err" | head -n 1)
      case $where in
        "") fail "ulimit -v $limit: ended by signal $((rc - 128)) and no crash line: $(cat "$err")" ;;
        "the program" | unknown) fail "ulimit -v $limit: $(grep '^crash:' "$err")" ;;
        *) step "ulimit -v $limit: the library's crash, not the game's: $(grep '^crash:' "$err")" ;;
      esac
      ;;
    *) fail "ulimit -v $limit: status $rc: $(cat "$err")" ;;
  esac
done
[ "$played" -gt 0 ] || fail "the game played under no limit up to 40000 KB"
echo "played under $played limits"
