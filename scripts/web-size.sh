#!/usr/bin/env bash
# web-size.sh SITE: the size of every file the page loads, as served and
# gzip-compressed, and the total.
set -euo pipefail
site=$1
total=0 total_gz=0
printf '%-14s %9s %9s\n' file bytes gzip
for f in "$site"/index.html "$site"/quorva.js "$site"/quorva.wasm "$site"/quorva.fon \
         "$site"/tern.scr "$site"/ternone.scr "$site"/terntwo.scr; do
  size=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + size)) total_gz=$((total_gz + gz))
  printf '%-14s %9d %9d\n' "$(basename "$f")" "$size" "$gz"
done
printf '%-14s %9d %9d\n' total "$total" "$total_gz"
echo "The page loads $((total_gz / 1024)) KB gzip-compressed ($((total / 1024)) KB as files)."
