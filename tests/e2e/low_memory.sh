#!/usr/bin/env bash
# The window game under a limit of its address space, from 20000 KB up, all
# limits at once: each run either never gets past the system's loader of its
# libraries, ends with status 1 and "Out of memory", or plays and closes on
# SIGTERM with status 0; none ends by a signal of its own (an abort).
source "$(dirname "$0")/lib.sh"

limits=$(seq 20000 1000 40000)
declare -A pids
for limit in $limits; do
  play=$(folder "play-$limit" "${DATA_FILES[@]}")
  (cd "$play" && ulimit -v "$limit" && exec "$QUORVA") >"$play.out" 2>"$play.err" &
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
    *) fail "ulimit -v $limit: status $rc: $(cat "$err")" ;;
  esac
done
[ "$played" -gt 0 ] || fail "the game played under no limit up to 40000 KB"
echo "played under $played limits"
