#!/usr/bin/env bash
# wine.sh [OPTION...]: the Windows program (QUORVA_EXE) under Wine, in the
# current folder, with the options; the exit status is the program's.
exec wine "${QUORVA_EXE:?}" "$@"
