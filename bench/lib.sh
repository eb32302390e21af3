# Sourced by the benchmarks that run the game beside the bare window, with
# $data the folder of data files: $work, a folder of their own holding the
# data files, removed as the benchmark ends, and every process in $pids
# killed then.
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tests/data_files.sh"
for f in "${DATA_FILES[@]}"; do cp "$data/$f" "$work/"; done
