#!/bin/bash
# WebKitWebDriver starts this instead of the app: it notes the wall-clock time
# (microseconds, no fork) in $PIGMORA_BENCH_STAMP, then becomes the app under
# the same pid. The app reads no arguments, so none are passed on.
printf '%s\n' "$EPOCHREALTIME" >"${PIGMORA_BENCH_STAMP:?}"
exec "${PIGMORA_BENCH_APP:?}"
