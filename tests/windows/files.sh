#!/usr/bin/env bash
# The file tables' contract held against Windows' table, as the game's
# jackpot file, font search and font cache use it: quorva_files_check
# (tests/files_contract) in a folder of its own.
source "$(dirname "$0")/lib.sh"
: "${QUORVA_FILES_CHECK:?}"
dir=$(folder files)
rc=0
wine "$QUORVA_FILES_CHECK" "$(winepath -w "$dir")" >"$E2E_WORK/check.out" 2>&1 || rc=$?
cat "$E2E_WORK/check.out"
[ "$rc" = 0 ] || fail "the file table's contract ended with status $rc"
grep -q 'contract: [0-9]* cases held, 0 failed' "$E2E_WORK/check.out" || fail "the contract did not finish"
