#!/usr/bin/env bash
# Fails every platform call a full tour makes, one call per run: the first 40
# calls of each function and every 25th after. The functions are those the
# tour's trace writes as "Function(arguments) = result", a form only calls
# that can be failed take ("call", "ref", "msg" and "fail" lines are others).
# Each run must end by itself with 0 or 255 (never a signal or a hang) and
# give back every window, device context, GDI object, DirectDraw object and
# timer, except where the failed call is itself the one that gives something
# back.
# The table in platform_failure_test.cpp states the outcome of each failure
# the game handles; this catches any call it does not list.
# PART and PARTS split the runs so that the parts can run side by side: part
# k takes every PARTS-th run from the k-th; all the parts together make the
# whole sweep (the default, 1 of 1).
# Usage: failure_sweep.sh CORVANEL RUN_DIR [PART PARTS]
set -euo pipefail
program="$(realpath "$1")"
run_dir="$2"
part="${3:-1}"
parts="${4:-1}"
if ! [[ "$part" =~ ^[1-9][0-9]*$ && "$parts" =~ ^[1-9][0-9]*$ ]] || [ "$part" -gt "$parts" ]; then
  echo "failure_sweep.sh: the part must be 1 to PARTS, not '$part of $parts'" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

folder="$(mktemp -d "${TMPDIR:-/tmp}/corvanel-sweep-XXXXXX")"
trap 'rm -rf "$folder"' EXIT
cp "$run_dir"/*.bmp "$folder"/
cd "$folder"
cp "$here/full_tour.txt" tour.txt

run() {  # run FAILURE_LIST [TRACE_FILE] -> sets status and report
  status=0
  report="$(CORVANEL_VIDEO=headless CORVANEL_INPUT=tour.txt CORVANEL_FAIL="$1" CORVANEL_REPORT_LIVE=1 \
            CORVANEL_TRACE="${2:-/dev/null}" timeout 30 "$program" 2>&1 >/dev/null)" || status=$?
}

run "" trace.txt
if [ "$status" -ne 0 ]; then
  echo "the tour itself failed with exit status $status: $report" >&2
  exit 1
fi

clean="windows=0 device-contexts=0 gdi-objects=0 directdraw-objects=0 timers=0"
faults=0
runs=0
index=0
while read -r count function; do
  for ((nth = 1; nth <= count; nth += (nth < 40 ? 1 : 25))); do
    index=$((index + 1))
    [ $(((index - 1) % parts + 1)) -eq "$part" ] || continue
    run "$function:$nth"
    runs=$((runs + 1))
    problem=""
    if [ "$status" -ne 0 ] && [ "$status" -ne 255 ]; then
      problem="exit status $status"
    elif [[ "$report" != *"live after WinMain: $clean"* ]]; then
      case "$function" in
        DeleteDC | DeleteObject | DestroyWindow) ;;
        *) problem="left behind: $(grep -o 'windows=.*' <<<"$report" || echo 'no report')" ;;
      esac
    fi
    if [ -n "$problem" ]; then
      echo "$function:$nth: $problem" >&2
      faults=$((faults + 1))
    fi
  done
done < <(grep -oE '^[A-Za-z0-9:]+\(' trace.txt | tr -d '(' | sort | uniq -c)

echo "failure sweep, part $part of $parts: $runs runs, $faults faults"
[ "$faults" -eq 0 ]
