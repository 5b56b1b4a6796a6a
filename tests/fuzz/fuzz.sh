#!/usr/bin/env bash
# Builds the fuzzers with clang (build/fuzz) and runs each in turn on its seeds
# and kept findings, sharing SECONDS (default 60) between them: the bitmap
# reader, the settings file, input scripts and the command line. A crash is
# written to build/fuzz/findings/TARGET-... and makes the script fail, once
# every target has had its turn: keep the file under
# tests/fuzz/regressions/TARGET/ once the fault is fixed.
# Usage: tests/fuzz/fuzz.sh [SECONDS] [extra libFuzzer options...]
# FUZZ_TARGETS="settings command_line" runs only those.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
shift || true
targets=(${FUZZ_TARGETS:-bmp settings input_script command_line})

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)"

# The settings fuzzer saves a file on every input: in memory where there is some.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

# The largest input each reader is given, and how long one input may take.
declare -A max_len=([bmp]=16384 [settings]=4096 [input_script]=4096 [command_line]=1024)
declare -A timeout=([bmp]=30 [settings]=10 [input_script]=10 [command_line]=10)

# Each run takes a second or two beyond its share to start and stop.
share=$(( (seconds - 2 * ${#targets[@]}) / ${#targets[@]} ))
(( share >= 1 )) || share=1
failed=()
for target in "${targets[@]}"; do
  [[ -n "${max_len[$target]:-}" ]] || { echo "fuzz.sh: unknown target \"$target\" (${!max_len[*]})" >&2; exit 2; }
  # The working corpus grows between runs; seeds and findings stay read-only.
  mkdir -p "$build/corpus/$target" "$build/findings"
  inputs=("$build/corpus/$target")
  for folder in "$build/seeds/$target" "$here/seeds/$target" "$here/regressions/$target"; do
    [[ -d "$folder" ]] && inputs+=("$folder")
  done
  dict=()
  [[ -f "$here/$target.dict" ]] && dict=(-dict="$here/$target.dict")
  echo "== $target: $share s"
  if ! "$build/${target}_fuzzer" "${inputs[@]}" "${dict[@]}" -max_len="${max_len[$target]}" -timeout="${timeout[$target]}" -rss_limit_mb=2048 \
      -max_total_time="$share" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" "$@"; then
    failed+=("$target")
  fi
done
if (( ${#failed[@]} )); then
  echo "fuzz.sh: findings of ${failed[*]} in $build/findings/" >&2
  exit 1
fi
