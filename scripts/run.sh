#!/usr/bin/env bash
# Starts the app. Without a display it runs under Xvfb, takes a screenshot
# after start-up and keeps running until interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/pigmora
[ -x "$BIN" ] || { echo "run: $BIN is missing; run make build" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN"
fi

n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app 2>/dev/null || true; wait $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" NO_AT_BRIDGE=1
"$BIN" &
app=$!
sleep 4
mkdir -p build
if import -display "$DISPLAY" -window root build/screenshot.png 2>/dev/null; then
  echo "run: Pigmora is running on Xvfb $DISPLAY; screenshot in build/screenshot.png (Ctrl+C to stop)"
fi
wait $app
