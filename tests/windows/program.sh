#!/usr/bin/env bash
# The program itself: a GUI program for 64-bit Windows that imports only
# Windows' own libraries (nothing of the compiler's or of SDL's beside it);
# --help ends with status 0 and the usage on standard output, an unknown
# option with status 2 and the usage on standard error, their lines ended as
# Windows ends them.
source "$(dirname "$0")/lib.sh"

headers=$(x86_64-w64-mingw32-objdump -p "$QUORVA_EXE")
grep -q '^Magic[[:space:]]*020b' <<<"$headers" || fail "not a 64-bit program"
grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers" || fail "not a GUI program: $(grep ^Subsystem <<<"$headers")"
# Libraries of Windows itself, as every installation has them.
own="advapi32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32 version winmm"
while read -r dll; do
  base=$(tr 'A-Z' 'a-z' <<<"${dll%.dll}")
  base=${base%.dll}
  [[ " $own " == *" $base "* ]] || fail "imports $dll, which is not Windows' own"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
step "imports: $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')"

dir=$(folder options)
rc=0
(cd "$dir" && "$QUORVA" --help) >"$E2E_WORK/help.out" 2>"$E2E_WORK/help.err" || rc=$?
[ "$rc" = 0 ] || fail "--help ended with status $rc"
head -n 1 "$E2E_WORK/help.out" | grep -q '^usage: quorva ' || fail "--help printed: $(head -n 3 "$E2E_WORK/help.out")"
lines=$(wc -l <"$E2E_WORK/help.out")
crlf=$(grep -c $'\r$' "$E2E_WORK/help.out" || true)
[ "$lines" -gt 3 ] && [ "$crlf" = "$lines" ] || fail "$crlf of the $lines lines of the usage end in CR LF"
# The same options as the Linux game's, line ends aside; then where this
# system keeps the jackpot, and the folder this start would use: a folder
# without the data files, so the save folder.
usage() { tr -d '\r' | awk '/^Started in a folder/ { exit } { print }'; }
"$QUORVA_NATIVE" --help | usage >"$E2E_WORK/native-help.out"
usage <"$E2E_WORK/help.out" | cmp -s - "$E2E_WORK/native-help.out" || fail "the usage differs from the Linux game's"
grep -q '%APPDATA%\\Quorva' "$E2E_WORK/help.out" || fail "--help does not name %APPDATA%\\Quorva"
tail -n 1 "$E2E_WORK/help.out" | tr -d '\r' | grep -q '^Started here, it keeps its jackpot in the save folder .*\\Quorva$' ||
  fail "--help does not name the save folder: $(tail -n 1 "$E2E_WORK/help.out")"

rc=0
(cd "$dir" && "$QUORVA" --no-such-option) >"$E2E_WORK/bad.out" 2>"$E2E_WORK/bad.err" || rc=$?
[ "$rc" = 2 ] || fail "an unknown option ended with status $rc"
grep -q 'usage: quorva ' "$E2E_WORK/bad.err" || fail "no usage for an unknown option: $(cat "$E2E_WORK/bad.err")"
[ ! -s "$E2E_WORK/bad.out" ] || fail "an unknown option wrote to standard output"
[ -z "$(ls "$dir")" ] || fail "the options left files behind: $(ls "$dir")"
