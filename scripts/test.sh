#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage; each stage prints its
# time, and the times are listed again at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# Before the debug build is configured: it looks for valgrind.
"$here/ensure-packages.sh" "${RELIABILITY_PACKAGES[@]}"

cd "$here/.."
source "$here/compile-cache.sh"
jobs="$(nproc)"

stage_times=()
stage_running=""
stage_started=0
stage() {
  stage_running="$1"
  shift
  echo
  echo "=== $stage_running ==="
  stage_started=$SECONDS
  "$@"
  local seconds=$((SECONDS - stage_started))
  echo "=== $stage_running: $seconds s ==="
  stage_times+=("$(printf '%5d s  %s' "$seconds" "$stage_running")")
  stage_running=""
}
list_stage_times() {
  echo
  echo "=== Stage times ==="
  if [ ${#stage_times[@]} -gt 0 ]; then
    printf '%s\n' "${stage_times[@]}"
  fi
  if [ -n "$stage_running" ]; then
    printf '%5d s  %s: FAILED\n' $((SECONDS - stage_started)) "$stage_running"
  fi
  printf '%5d s  in all\n' "$SECONDS"
}
trap list_stage_times EXIT

debug_build() {
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j "$jobs"
}

# The debug suite: the failure table, the bad bitmaps in the game, the
# fuzzer's findings, the failure sweep and the valgrind tours among the rest.
debug_suite() {
  ctest --preset debug -j "$jobs"
}

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitizer_build() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
}
sanitizer_suite() {
  # The preset's LeakSanitizer suppressions cover what system libraries keep
  # for good: libdbus (loaded by SDL), and SDL's first virtual joystick.
  ctest --preset asan -j "$jobs"
}

# A minute of fuzzing shared by the four readers (clang, libFuzzer): the
# bitmap reader, the settings file, input scripts and the command line; a
# crash or a wrong answer fails.
short_fuzz_run() {
  local log=build/fuzz-short-run.log
  mkdir -p build
  if ! tests/fuzz/fuzz.sh 60 >"$log" 2>&1; then
    tail -n 60 "$log"
    return 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log"
}

# Faults planted in the game code one at a time, in a copy of the tree under
# build/mutants: every one must make a game, end-to-end or reliability test fail.
mutation_check() {
  "$here/ensure-packages.sh" "${MUTATION_PACKAGES[@]}"
  python3 tests/mutants/run_mutants.py
}

stage "Debug build" debug_build
stage "Debug suite" debug_suite
stage "The Windows executable and its zip, checked under Wine" "$here/windows-check.sh"
stage "The page in Chromium against the headless build" "$here/web-check.sh"
stage "Packages: the .deb and the Windows installer, installed, run and removed" "$here/package-check.sh"
stage "Sanitizers: the build" sanitizer_build
stage "Sanitizers: the whole suite under ASan and UBSan" sanitizer_suite
stage "Fuzzing the readers for a minute" short_fuzz_run
stage "Mutation check: planted faults the tests must catch" mutation_check
