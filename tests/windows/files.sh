#!/usr/bin/env bash
# Windows' file calls, as the game's jackpot file and font search use them:
# quorva_files_check (files_check.cpp) in a folder of its own.
source "$(dirname "$0")/lib.sh"
: "${QUORVA_FILES_CHECK:?}"
dir=$(folder files)
rc=0
wine "$QUORVA_FILES_CHECK" "$(winepath -w "$dir")" >"$E2E_WORK/check.out" 2>&1 || rc=$?
cat "$E2E_WORK/check.out"
[ "$rc" = 0 ] || fail "the file calls' check ended with status $rc"
grep -q 'every check holds' "$E2E_WORK/check.out" || fail "the check did not finish"
