#!/usr/bin/env bash
# Builds the access fuzzer with clang and runs it for a bounded time.
# Usage: run_fuzz.sh <build-dir> <seconds>
set -euo pipefail

build=${1:?usage: run_fuzz.sh <build-dir> <seconds>}
seconds=${2:?usage: run_fuzz.sh <build-dir> <seconds>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../../.." && pwd)

cmake -S "$repo" -B "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIGMORA_FUZZ=ON -DPIGMORA_WEB=OFF
cmake --build "$build" --target pigmora_fuzz_access -j "$(nproc)"

# Seeds: well-formed requests (with the fuzzer's key), paths and URLs.
corpus="$build/fuzz-corpus/access"
mkdir -p "$corpus"
seed() { printf '%s' "$2" > "$corpus/seed-$1"; }
key=0123456789abcdefghij
seed request-write "{\"key\":\"$key\",\"id\":1,\"cmd\":\"plugin:fs|write_file\",\"args\":{},\"body\":\"aGk=\",\"headers\":{\"path\":\"%2Fx\"}}"
seed request-fetch "{\"key\":\"$key\",\"id\":2,\"cmd\":\"plugin:http|fetch\",\"args\":{\"url\":\"http://localhost:1/\"}}"
seed request-own "{\"key\":\"$key\",\"id\":3,\"cmd\":\"app_version\"}"
seed path-dotdot "../../outside/secret.txt"
seed path-link "out/secret.txt"
seed path-in "in/sub/../x.json"
seed path-up "up/Documents/notes.txt"
seed path-dangling "dangling"
seed url-localhost "http://localhost:8080@evil.com/"
seed url-https "https://example.com/a/../b?c#d"
# Deep nesting (past the limit, at it, and inside the arguments) and invalid
# UTF-8 (bytes that are not text, overlong forms, lone surrogates).
deep() { printf "%${1}s" "" | tr ' ' "$2"; }
seed deep-arrays "$(deep 2000 '[')$(deep 2000 ']')"
seed deep-objects "$(for _ in $(seq 300); do printf '{"a":'; done)1$(deep 300 '}')"
seed deep-at-limit "$(deep 256 '[')$(deep 256 ']')"
seed deep-args "{\"key\":\"$key\",\"id\":4,\"cmd\":\"app_version\",\"args\":{\"x\":$(deep 1000 '[')$(deep 1000 ']')}}"
seed deep-in-string "[\"$(deep 600 '[')\"]"
printf '{"key":"%s","id":5,"cmd":"plugin:fs|write_file","args":{"path":"\xff\xfe"}}' "$key" > "$corpus/seed-utf8-args"
printf 'HTTP/1.1 200 OK \xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80' > "$corpus/seed-utf8-reason"
printf '["\\ud800", "\\udfff\\ud800", "\xc3"]' > "$corpus/seed-utf8-escapes"
printf 'a\0b\xe2\x82' > "$corpus/seed-utf8-nul"

# A finding is written to fuzz-artifacts/ and ends the run with a non-zero status.
artifacts="$build/fuzz-artifacts/"
mkdir -p "$artifacts"
"$build/host/shell/access/pigmora_fuzz_access" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts" "$corpus"
