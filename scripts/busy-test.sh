#!/usr/bin/env bash
# Runs `make test` while one CPU-bound process per core runs beside it, the
# way a busy CI machine or a developer's loaded desktop does: the suites must
# hold there too. The load is stopped however the run ends. Extra arguments
# go to make (for example JOBS=3). BUSY_LOAD sets the number of load
# processes (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

load=${BUSY_LOAD:-$(nproc)}
pids=()
stop_load() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

for _ in $(seq "$load"); do
  # A busy loop in its own shell: pure CPU, no memory, no files.
  bash -c 'while :; do :; done' &
  pids+=("$!")
done
echo "== busy-test: $load CPU-bound processes beside make test (pids ${pids[*]})"

start=$(date +%s)
status=0
make test "$@" || status=$?
elapsed=$(( $(date +%s) - start ))
stop_load
printf '== busy-test: make test %s after %dm %02ds under load\n' \
  "$([ "$status" -eq 0 ] && echo passed || echo FAILED)" $((elapsed / 60)) $((elapsed % 60))
exit "$status"
