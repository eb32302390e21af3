#!/usr/bin/env bash
# debian-source.sh [--sources-only] PACKAGE DEST [VERSION]: the source of one
# of Debian's source packages, unpacked under DEST/source with Debian's
# patches applied.
#
# With VERSION, exactly that version (FreeType's builds match the installed
# library). Without it, the versions the archive lists, newest first: the
# first that downloads is taken (the files of an older version may be gone
# from the mirror while its index still names it). DEST/source.version
# records the version unpacked; a second call finds it there and does
# nothing.
#
# The package comes through apt with a private sources list made from the
# machine's own apt sources (one-line or deb822), each turned to deb-src, and
# with private state and cache folders under DEST: nothing in the machine's
# apt configuration or state changes, and the download is kept in DEST.
# Prints the source folder on the last line of standard output. Fails,
# saying why, when the package cannot be had (no network, no sources).
#
# --sources-only writes the private sources (DEST/apt/sources.list and
# DEST/apt/sources.list.d) and stops; QUORVA_APT_ETC names another folder to
# read the machine's sources from (for the tests).
set -euo pipefail

sources_only=0
if [ "${1:-}" = --sources-only ]; then sources_only=1; shift; fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: debian-source.sh [--sources-only] PACKAGE DEST [VERSION]" >&2
  exit 2
fi
package=$1
dest=$(mkdir -p "$2" && cd "$2" && pwd)
want=${3:-}
me="debian-source ($package)"

source_dir="$dest/source"
stamp="$dest/source.version"
if ((!sources_only)) && [ -f "$stamp" ] && [ -d "$source_dir" ] &&
   { [ -z "$want" ] || [ "$(cat "$stamp")" = "$want" ]; }; then
  echo "$source_dir"
  exit 0
fi

apt_dir="$dest/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"

# The machine's sources as deb-src entries.
etc_apt=${QUORVA_APT_ETC:-$(apt-config shell d Dir::Etc/ | sed -n "s/^d='\(.*\)'$/\1/p")}
etc_apt=${etc_apt:-/etc/apt/}
[ "${etc_apt:0:1}" = / ] || etc_apt="/$etc_apt"
entries=0
if [ -f "$etc_apt/sources.list" ]; then
  sed -n -E 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$etc_apt/sources.list" >>"$apt_dir/sources.list"
fi
for f in "$etc_apt"/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n -E 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f" >>"$apt_dir/sources.list"
done
entries=$(grep -c . "$apt_dir/sources.list" || true)
for f in "$etc_apt"/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # Each stanza whose types hold "deb" is kept, with its types set to deb-src.
  awk '
    function flush() {
      if (stanza != "" && binary) { print stanza; n++ }
      stanza = ""; binary = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    /^[[:space:]]*#/ { next }
    tolower($1) == "types:" {
      for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
      stanza = stanza "Types: deb-src\n"
      next
    }
    { stanza = stanza $0 "\n" }
    END { flush(); exit n == 0 }
  ' "$f" >"$apt_dir/sources.list.d/$(basename "$f")" && entries=$((entries + 1)) ||
    rm -f "$apt_dir/sources.list.d/$(basename "$f")"
done
if [ "$entries" -eq 0 ]; then
  echo "$me: the machine has no apt sources to take the source package from" >&2
  exit 1
fi
((sources_only)) && exit 0

# The update hooks of the machine's configuration look after its own lists,
# not these.
cat >"$apt_dir/apt.conf" <<'EOF'
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear APT::Update::Pre-Invoke;
EOF

apt_opts=(
  -c "$apt_dir/apt.conf"
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "Acquire::Retries=2"
  -o "Acquire::http::Timeout=30"
  -o "Acquire::https::Timeout=30"
  -o "Acquire::Languages=none"
)
# apt hands downloads to its own user when run as root; that user cannot
# write into a private folder that may sit anywhere.
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o "APT::Sandbox::User=root"); fi

if ! apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1 ||
   grep -q '^[WE]: ' "$apt_dir/update.log"; then
  cat "$apt_dir/update.log" >&2
  grep -q '^E: ' "$apt_dir/update.log" && {
    echo "$me: cannot read the source indexes (is the network reachable?)" >&2
    exit 1
  }
fi
if [ -n "$want" ]; then
  versions=("$want")
else
  mapfile -t versions < <(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null |
    sed -n "s/^Version: //p" | sort -u | sort -r -V)
  if [ ${#versions[@]} -eq 0 ]; then
    echo "$me: the archive lists no source package $package" >&2
    exit 1
  fi
fi
download="$dest/download"
version=
for v in "${versions[@]}"; do
  echo "$me: fetching the source of $package $v" >&2
  rm -rf "$download"
  mkdir -p "$download"
  if (cd "$download" && apt-get "${apt_opts[@]}" -qq source --download-only "$package=$v") \
       >"$apt_dir/source.log" 2>&1; then
    version=$v
    break
  fi
  cat "$apt_dir/source.log" >&2
done
if [ -z "$version" ]; then
  echo "$me: cannot download the source package $package (tried ${versions[*]})" >&2
  exit 1
fi

# Unpacked with Debian's patches applied, as Debian's own build does.
rm -rf "$source_dir" "$dest/unpack"
dsc=$(ls "$download"/*.dsc | head -n 1)
dpkg-source --no-copy -x "$dsc" "$dest/unpack" >"$apt_dir/unpack.log" 2>&1 || {
  cat "$apt_dir/unpack.log" >&2
  echo "$me: cannot unpack $dsc" >&2
  exit 1
}
mv "$dest/unpack" "$source_dir"
rm -rf "$apt_dir/state/lists"  # the indexes served their turn
echo "$version" >"$stamp"
echo "$me: $package $version unpacked" >&2
echo "$source_dir"
