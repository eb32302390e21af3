#!/usr/bin/env bash
# test-all.sh JOBS BUILD WEB_BUILD DEB_BUILD WINDOWS_BUILD: the five suites
# of `make test` (the ordinary build's ctest, the sanitizer build's ctest with
# the fuzzers, the browser build in headless Chromium, the Debian package,
# the Windows program under Wine), each run whatever the one before gave,
# and last one line with the result of each. Fails when any failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$1 build=$2 web=$3 deb=$4 windows=$5
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

cd "$root" || exit 1
ctest --preset default -j "$jobs" 2>&1 | tee "$logs/plain"
plain=${PIPESTATUS[0]}
ctest --preset sanitize -j "$jobs" 2>&1 | tee "$logs/sanitize"
sanitize=${PIPESTATUS[0]}
scripts/web-test.sh "$web" "$build" 2>&1 | tee "$logs/web"
browser=${PIPESTATUS[0]}
# The package without its own tests: the ordinary build's ctest ran them.
package=1
if deb_file=$(scripts/build-deb.sh "$deb" nocheck); then
  tests/package/check.sh "$deb_file" "$build" 2>&1 | tee "$logs/package"
  package=${PIPESTATUS[0]}
fi
scripts/windows-test.sh "$windows" "$build" 2>&1 | tee "$logs/windows"
win=${PIPESTATUS[0]}

# ctest's own line ("100% tests passed, 0 tests failed out of 171"), or the
# browser tests' counts as node's test runner prints them.
ctest_result() {
  local line
  line=$(grep -E '^[0-9]+% tests passed' "$1" | tail -n 1)
  echo "${line:-no result}"
}
count() { grep -E "^ℹ $1 [0-9]+" "$logs/web" | tail -n 1 | awk '{ print $3 }'; }
status() { if [ "$1" -eq 0 ]; then echo ok; else echo FAILED; fi; }

echo "make test: plain $(status "$plain") ($(ctest_result "$logs/plain"));" \
     "sanitizer $(status "$sanitize") ($(ctest_result "$logs/sanitize"));" \
     "web $(status "$browser") ($(count pass || true) of $(count tests || true) passed);" \
     "package $(status "$package");" \
     "windows $(status "$win") ($(grep -o '[0-9]* of [0-9]* cases passed in [0-9]* s' "$logs/windows" || echo 'no result'))"
[ "$plain" -eq 0 ] && [ "$sanitize" -eq 0 ] && [ "$browser" -eq 0 ] && [ "$package" -eq 0 ] &&
  [ "$win" -eq 0 ]
