#!/usr/bin/env bash
# Every test suite: host (CTest), front end (Vitest), end to end (real app).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
echo "== host tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
echo "== front-end type check and tests"
npx tsc -p tsconfig.json --noEmit || status=1
npx vitest run || status=1
echo "== end-to-end tests"
node e2e/run.mjs || status=1
exit $status
