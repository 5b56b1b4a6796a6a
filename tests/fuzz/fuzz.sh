#!/usr/bin/env bash
# Builds the bitmap reader's fuzzer with clang (build/fuzz) and runs it for
# SECONDS (default 60) on the seeds and the kept findings. A crash is written
# to build/fuzz/findings/ and makes the script fail: keep the file under
# tests/fuzz/regressions/ once the fault is fixed.
# Usage: tests/fuzz/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
shift || true

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)"

# The working corpus grows between runs; seeds and findings stay read-only.
mkdir -p "$build/corpus" "$build/findings"
"$build/bmp_fuzzer" "$build/corpus" "$build/seeds" "$here/regressions" \
    -dict="$here/bmp.dict" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$@"
