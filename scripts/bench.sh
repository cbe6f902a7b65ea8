#!/usr/bin/env bash
# Every benchmark, one after the other, each printing its figures. Needs a
# finished build (make bench builds first). Name some to run only those:
#   scripts/bench.sh [color] [store] [exports] [bundle] [assets] [app] [scale] [leaks]
# BENCH_RUNS (app starts, default 6) and BENCH_SHUFFLES (default 100) tune the
# real-app bench; BUILD_DIR picks the build folder (default build).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
status=0

wanted() { [ $# -eq 0 ] && return 0; local n; for n in "${SELECTED[@]}"; do [ "$n" = "$1" ] && return 0; done; return 1; }
SELECTED=("$@")

run() {
  local key=$1 title=$2
  shift 2
  if [ ${#SELECTED[@]} -gt 0 ] && ! wanted "$key"; then return; fi
  printf '\n== %s (%s)\n' "$title" "$key"
  if ! "$@"; then
    echo "bench: $key failed" >&2
    status=1
  fi
}

assets_bench() {
  local bin="$BUILD_DIR/host/assets/pigmora_assets_bench"
  if [ ! -x "$bin" ]; then
    echo "bench: $bin is missing (Google Benchmark not found at configure time?)" >&2
    return 1
  fi
  # Repetitions, so the figure is a median and not one lucky batch.
  "$bin" "$BUILD_DIR/out" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true 2>&1 |
    grep -v -e '_mean ' -e '_stddev ' -e '_cv '
}

run color "Color engine beside culori" node bench/run-ts.mjs color
run store "Workspace store saves" node bench/run-ts.mjs store
run exports "Export builders" node bench/run-ts.mjs exports
run bulk "Bulk generation and bulk exports" node bench/run-ts.mjs bulk
run bundle "JavaScript and CSS shipped" node bench/bundle.size.mjs "$BUILD_DIR/out"
run assets "Serving embedded assets" assets_bench
run app "Real app: start-up, memory, generator shuffle" \
  env PIGMORA_BIN="$PWD/$BUILD_DIR/pigmora" node bench/app.bench.mjs
run scale "Real app at scale, beside a minimal WebKitGTK program" \
  env BENCH_APPS="app=$PWD/$BUILD_DIR/pigmora" node bench/scale.bench.mjs
run leaks "What the page still holds, under the inspector of the bench's own build" node bench/leaks.bench.mjs
exit $status
