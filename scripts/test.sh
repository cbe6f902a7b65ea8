#!/usr/bin/env bash
# Every test suite: host (CTest), access fuzzer, front end (Vitest), end to end (real app).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
echo "== host tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
echo "== access fuzzer (bounded run) and front-end type check"
# The fuzzer runs on one core for a fixed time: the type check (one core too)
# runs beside it, its output shown once the fuzzer is done.
mkdir -p build-fuzz
npx tsc -p tsconfig.json --noEmit >build-fuzz/tsc.log 2>&1 &
tsc_pid=$!
# Its own clang build; the log is long, so it is shown only on a finding.
if host/shell/access/run_fuzz.sh build-fuzz "${PIGMORA_FUZZ_SECONDS:-45}" >build-fuzz/fuzz.log 2>&1; then
  grep -E '^Done [0-9]+ runs' build-fuzz/fuzz.log || true
else
  tail -n 80 build-fuzz/fuzz.log
  echo "fuzzer failed: full log build-fuzz/fuzz.log, inputs in build-fuzz/fuzz-artifacts/"
  status=1
fi
if wait "$tsc_pid"; then
  echo "type check passed"
else
  cat build-fuzz/tsc.log
  echo "type check failed"
  status=1
fi
echo "== front-end tests"
npx vitest run || status=1
echo "== end-to-end tests"
node e2e/run.mjs || status=1
exit $status
