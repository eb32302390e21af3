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
       QUORVA_DATA="$root/data" QUORVA_NODE_MODULES="$node_dir/node_modules" QUORVA_OUT="$out"
node --test --test-reporter=spec "$root/tests/web/"

desktop=$("$root/bench/idle_cpu.sh" "$build/game/quorva" "$root/data" 2>&1 | tail -1 || true)
echo "Idle processor use: page $(cat "$out/idle-page.txt")% of one core (browser renderer);" \
     "desktop ${desktop#idle for 10 s: }"
echo "Pictures of the page's tests: $out"
