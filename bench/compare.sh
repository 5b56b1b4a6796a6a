#!/usr/bin/env bash
# Figures of this tree beside those of another revision, measured in one run
# on the same machine: builds REV (release) in a git worktree under build/,
# runs real_window_bench and blit_bench of both in turn, ROUNDS times each
# (interleaved, so a change of the machine's load falls on both alike), and
# prints each figure's median for both and their ratio (this tree / REV).
# The worktree and its build are removed at the end.
#
# Usage: bench/compare.sh REV [ROUNDS]   (default 2 rounds; run from the top
# of the tree, whose release build it makes or brings up to date)
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: bench/compare.sh REV [ROUNDS]" >&2
  exit 2
fi
rev=$1
rounds=${2:-2}
top=$(git rev-parse --show-toplevel)
cd "$top"
base_commit=$(git rev-parse --verify "$rev^{commit}")
work=$top/build/compare-$(git rev-parse --short "$base_commit")
out=$(mktemp -d)

cleanup() {
  git worktree remove --force "$work" >/dev/null 2>&1 || rm -rf "$work"
  git worktree prune
  rm -rf "$out"
}
trap cleanup EXIT

# shellcheck source=/dev/null
source scripts/compile-cache.sh
build() {
  (cd "$1" && CCACHE_BASEDIR=$1 cmake --preset release >/dev/null &&
    cmake --build --preset release -j8 --target real_window_bench blit_bench >/dev/null)
}
echo "building this tree and $rev ($base_commit)" >&2
build "$top"
git worktree add --detach "$work" "$base_commit" >/dev/null 2>&1
build "$work"

# One round of one tree: its figures as "name value" lines.
measure() {
  local tree=$1 file=$2
  (cd "$tree/build/release" && bench/real_window_bench 3) |
    awk '
      /^corvanel / || /^sdl-reference / {
        who = $1
        for (i = 1; i <= NF; i++) {
          if ($i == "median") print who "_startup_ms", $(i + 1)
          if ($i == "idle") print who "_idle_cpu_pct", $(i + 1)
          if ($i == "playing") print who "_playing_cpu_pct", $(i + 1)
          if ($i == "walking") print who "_walking_cpu_pct", $(i + 1)
          if ($i == "RSS") print who "_peak_rss_mib", $(i + 1)
        }
      }
      /^full screen/ {
        path = $3 == "window" ? "surface" : $3
        for (i = 1; i <= NF; i++) if ($i == "playing") print "fullscreen_" path "_playing_cpu_pct", $(i + 1)
      }
      /^present / { print "present_surface_ms", $4; print "present_renderer_ms", $7 }
    ' >>"$file"
  "$tree/build/release/bench/blit_bench" --benchmark_format=csv --benchmark_min_time=0.2 2>/dev/null |
    awk -F, 'NR > 1 && $4 != "" { gsub(/"/, "", $1); print "blit_" $1 "_" $5, $4 }' >>"$file"
}

for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds: $rev" >&2
  measure "$work" "$out/base"
  echo "round $round of $rounds: this tree" >&2
  measure "$top" "$out/head"
done

# Median of each figure over the rounds, then the ratio.
median() {
  sort -k1,1 -k2,2g "$1" | awk '
    { v[$1] = v[$1] " " $2; n[$1]++ }
    END {
      for (k in v) {
        split(substr(v[k], 2), a, " ")
        m = n[k] % 2 ? a[(n[k] + 1) / 2] : (a[n[k] / 2] + a[n[k] / 2 + 1]) / 2
        print k, m
      }
    }' | sort
}
median "$out/base" >"$out/base.median"
median "$out/head" >"$out/head.median"
printf '%-48s %12s %12s %8s\n' "figure (median of $rounds)" "$rev" "this tree" "ratio"
join "$out/base.median" "$out/head.median" |
  awk '{ printf "%-48s %12.3f %12.3f %8s\n", $1, $2, $3, ($2 > 0 ? sprintf("%.2f", $3 / $2) : "-") }'
# The game beside the minimal SDL loop, as the aims are put.
awk '
  FNR == NR { base[$1] = $2; next }
  { head[$1] = $2 }
  END {
    for (f in head) {
      if (f !~ /^corvanel_/) continue
      r = f; sub(/^corvanel_/, "sdl-reference_", r)
      if (!(r in head) || head[r] <= 0) continue
      printf "%-48s %12.2f %12.2f\n", "game / minimal SDL loop: " substr(f, 10), base[f] / base[r], head[f] / head[r]
    }
  }' "$out/base.median" "$out/head.median" | sort
