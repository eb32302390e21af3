#!/usr/bin/env bash
# web-test.sh WEB_BUILD BUILD: the browser build's tests (tests/web/) in
# headless Chromium, with playwright-core installed from the committed lock
# file into WEB_BUILD/node; then the idle processor use of the page beside the
# desktop game's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)

node_dir="$web/node"
mkdir -p "$node_dir"
if ! cmp -s "$root/tests/web/package-lock.json" "$node_dir/package-lock.json" ||
   [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

out="$web/test-output"
rm -rf "$out"
mkdir -p "$out"
export QUORVA_SITE="$web/site" QUORVA_SERVE="$root/scripts/serve.sh" \
       QUORVA_SNAP="$build/tests/quorva_snap" QUORVA_PNGCMP="$build/tests/quorva_pngcmp" \
       QUORVA_DATA="$root/data" QUORVA_STAMP="$root/platform/web/stamp.cmake" QUORVA_NODE_MODULES="$node_dir/node_modules" QUORVA_OUT="$out"
node --test --test-reporter=spec "$root/tests/web/"

idle=$("$root/bench/idle_cpu.sh" "$build/app/quorva" "$root/data" "$build/bench/quorva_bare_window" 2>&1 ||
      true)
desktop=$(awk '$1 == "quorva" { print $2 }' <<<"$idle")
echo "Idle at the resting table: $(cat "$out/idle-page.txt");" \
     "desktop game ${desktop:-?} of one core (bench/idle_cpu.sh, 10 s)"
echo "Pictures of the page's tests: $out"
