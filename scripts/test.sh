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

# A build started in the background at the lowest priority, so that it takes
# only the processor time the stages in front leave idle (the Wine, browser
# and package checks wait on other programs much of the time); their times
# stay their own. Its output goes to a log, shown when it fails; its stage
# then waits for it and lists how long it ran and how long it was waited for.
background_name=""
background_pid=""
background_log=""
background_started=0
start_in_background() {
  background_name="$1"
  background_log="build/logs/$2.log"
  mkdir -p build/logs
  echo
  echo "=== $background_name: started in the background, log in $background_log ==="
  background_started=$SECONDS
  # A process group of its own, so that a failing run can stop all of it.
  setsid nice -n 19 bash -c "set -euo pipefail; $(declare -f "$2"); $2" >"$background_log" 2>&1 &
  background_pid=$!
}
finish_background() {
  local waited_from=$SECONDS status=0
  wait "$background_pid" || status=$?
  background_pid=""
  local ran=$((SECONDS - background_started))
  echo "$background_name: $ran s in the background, the last $((SECONDS - waited_from)) s of them waited for"
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$background_log"
    return "$status"
  fi
  tail -n 1 "$background_log"
  stage_times+=("$(printf '%5d s  %s, in the background' "$ran" "$background_name")")
}
stop_background() {
  if [ -n "$background_pid" ]; then
    # Its group, or itself when it has not made its group yet.
    kill -- "-$background_pid" 2>/dev/null || kill "$background_pid" 2>/dev/null || true
  fi
}
# Only this shell lists the times, not a copy of it forked for the background.
main_shell=$BASHPID
trap '[ "$BASHPID" != "$main_shell" ] || { stop_background; list_stage_times; }' EXIT

debug_build() {
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j "$jobs"
}

# The debug suite: the failure table, the bad bitmaps in the game, the
# fuzzer's findings, the failure sweep and the valgrind tours among the rest.
debug_suite() {
  ctest --preset debug -j "$jobs"
}

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the build runs in the background from the end of the debug build.
sanitizer_build() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$(nproc)"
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

# The tree's conventions first, in seconds: the layout of every C++ file
# (.clang-format) and the subjects of the commits since the rule began.
conventions() {
  "$here/format-check.sh"
  "$here/commit-subjects.sh"
}

stage "Conventions: the files' layout and the commit subjects" conventions
stage "Debug build" debug_build
start_in_background "Sanitizers: the build" sanitizer_build
stage "Debug suite" debug_suite
# The suites that judge pictures again, without the shortcuts kept for speed
# (the write history, opaque runs, X shared memory, AVX2 loops): a wrong
# picture in one run and not the other is a shortcut's.
plain_pictures() {
  CORVANEL_PLAIN=1 ctest --preset debug -j "$jobs" -L pictures
}
stage "Pictures without the shortcuts (CORVANEL_PLAIN=1)" plain_pictures
stage "The Windows executable and its zip, checked under Wine" "$here/windows-check.sh"
stage "Packages: the .deb and the Windows installer, installed, run and removed" "$here/package-check.sh"
stage "The page in Chromium against the headless build" "$here/web-check.sh"
stage "Reproducible artefacts: built again in another folder, the same bytes" "$here/reproducible-check.sh"
stage "Sanitizers: waiting for the build" finish_background
stage "Sanitizers: the whole suite under ASan and UBSan" sanitizer_suite
stage "Fuzzing the readers for a minute" short_fuzz_run
stage "Mutation check: planted faults the tests must catch" mutation_check
