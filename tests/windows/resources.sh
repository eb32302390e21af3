#!/usr/bin/env bash
# The program's resources, what Explorer and shortcuts show of it: its first
# icon group holds exactly the images of the committed data/icons/quorva.ico,
# in its order and with its directory entries; its version resource and its
# manifest carry the version the program itself prints (--version under
# Wine, the CMake project's).
source "$(dirname "$0")/lib.sh"
ico="$QUORVA_DATA/icons/quorva.ico"
res="$E2E_WORK/resources"
mkdir -p "$res"

# Bytes as hex, and little-endian numbers at an offset of a file.
hex() { od -An -v -tx1 "$@" | tr -d ' \n'; }
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
resource() { wrestool -x -R "$@" "$QUORVA_EXE" 2>/dev/null; }

# The groups of icons, the first of them (the one Windows shows) by its name.
groups=($(wrestool -l -t14 "$QUORVA_EXE" | sed -n 's/.*--name=\([^ ]*\) .*/\1/p'))
group_name=${groups[0]:-}
[ -n "$group_name" ] || fail "quorva.exe has no icon group"
resource -t14 --name="$group_name" >"$res/group"
count=$(u16 "$ico" 4)
[ "$count" -gt 0 ] && [ "$(u16 "$res/group" 4)" = "$count" ] ||
  fail "the icon group has $(u16 "$res/group" 4) images, quorva.ico $count"
[ "$(stat -c %s "$res/group")" = $((6 + 14 * count)) ] || fail "the icon group is $(stat -c %s "$res/group") bytes"
for ((i = 0; i < count; i++)); do
  # A group's entry is the ICO's entry with the image's resource id in place
  # of its offset in the file.
  entry=$(hex -j $((6 + 16 * i)) -N12 "$ico")
  [ "$(hex -j $((6 + 14 * i)) -N12 "$res/group")" = "$entry" ] || fail "the group's entry $i differs from quorva.ico's"
  id=$(u16 "$res/group" $((6 + 14 * i + 12)))
  size=$(u32 "$ico" $((6 + 16 * i + 8)))
  offset=$(u32 "$ico" $((6 + 16 * i + 12)))
  head -c $((offset + size)) "$ico" | tail -c "$size" >"$res/committed-$i"
  resource -t3 --name="$id" >"$res/image-$i"
  cmp -s "$res/image-$i" "$res/committed-$i" || fail "image $i (icon $id) differs from quorva.ico's"
done
step "icon group $group_name: the $count images of quorva.ico"

dir=$(folder version)
printed=$(cd "$dir" && "$QUORVA" --version | tr -d '\r')
version=${printed#quorva }
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "quorva.exe --version printed '$printed'"
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]}

resource -t16 >"$res/version"
[ -s "$res/version" ] || fail "quorva.exe has no version resource"
# The fixed part, after its signature: the file's and the product's versions
# as major << 16 | minor and patch << 16 | 0.
versions=$(hex "$res/version")
fixed=${versions#*bd04effe}
[ "$fixed" != "$versions" ] || fail "the version resource has no fixed part"
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24)); }
want=$(le32 $((major << 16 | minor)))$(le32 $((patch << 16)))
[ "${fixed:8:16}" = "$want" ] || fail "the file version is ${fixed:8:16} (little-endian), not $version"
[ "${fixed:24:16}" = "$want" ] || fail "the product version is ${fixed:24:16} (little-endian), not $version"
# The texts, UTF-16 with their lengths and padding between them.
texts=$(iconv -c -f UTF-16LE -t UTF-8 "$res/version" | tr -c '[:print:]' '\n' | grep -v '^$' | tr '\n' '|')
for name in FileVersion ProductVersion; do
  [[ $texts == *"|$name|$version|"* ]] || fail "$name is not $version: $texts"
done

resource -t24 >"$res/manifest"
grep -q "<assemblyIdentity [^>]*version=\"$version.0\"" "$res/manifest" ||
  fail "the manifest names another version: $(grep -o '<assemblyIdentity [^>]*>' "$res/manifest")"
step "version $version in the version resource and the manifest"
