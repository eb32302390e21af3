#!/usr/bin/env bash
# web-size.sh SITE: the size of every file the page loads (every file the
# service worker keeps, and the worker), as files and gzip-compressed, and
# the total. The compressed copies the build leaves beside them (NAME.gz,
# NAME.br) are what a server sends in their place, not files of their own.
set -euo pipefail
site=$1
total=0 total_gz=0
printf '%-28s %9s %9s\n' file bytes gzip
while IFS= read -r f; do
  size=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total=$((total + size)) total_gz=$((total_gz + gz))
  printf '%-28s %9d %9d\n' "$f" "$size" "$gz"
done < <(cd "$site" && find . -type f ! -name '*.gz' ! -name '*.br' | sed 's|^\./||' | LC_ALL=C sort)
printf '%-28s %9d %9d\n' total "$total" "$total_gz"
echo "The page loads $((total_gz / 1024)) KB gzip-compressed ($((total / 1024)) KB as files)."
# The page keeps and watches its games with the desktop's own recording
# engine, which takes some 14 KB of it.
if [ "$total_gz" -ge $((180 * 1024)) ]; then
  echo "web-size: more than 180 KB gzip-compressed" >&2
  exit 1
fi
