# Sourced by the tests' and the benchmarks' scripts: DATA_FILES, the names of
# the game's data files (the font file, then the three panels), read from
# present/file_names.h, where they are written once.
DATA_FILES=()
read -ra DATA_FILES <<<"$(sed -n -e 's/.*kFontFile = "\([^"]*\)".*/\1/p' \
  -e '/kPanelFiles\[3\] = {/{s/.*{\(.*\)}.*/\1/;s/[",]/ /g;p;}' \
  "$(dirname "${BASH_SOURCE[0]}")/../present/file_names.h" | tr '\n' ' ')"
if [ "${#DATA_FILES[@]}" != 4 ]; then
  echo "no font file and three panels in present/file_names.h" >&2
  exit 1
fi
