#!/usr/bin/env bash
# Checks commit subjects: "area: what", at most 72 characters (merges aside).
#   bash scripts/commit-subjects.sh              every commit after the rule began
#   bash scripts/commit-subjects.sh --subject S  one subject (the commit-msg hook)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The last commit before the rule was kept; the history before it stays as it is.
rule_began=43f2bc9

check() {  # SUBJECT: prints what is wrong with it, if anything
  local subject="$1"
  case "$subject" in Merge\ *) return 0 ;; esac
  if [ "${#subject}" -gt 72 ]; then
    echo "${#subject} characters, more than 72: $subject"
  elif ! [[ "$subject" =~ ^[a-z0-9/_-]+:\ [^\ ] ]]; then
    echo "not \"area: what\": $subject"
  fi
}

if [ "${1:-}" = "--subject" ]; then
  problem="$(check "${2:-}")"
  [ -z "$problem" ] || { echo "commit subject: $problem" >&2; exit 1; }
  exit 0
fi
cd "$here/.."
if ! git rev-parse -q --verify "$rule_began^{commit}" >/dev/null; then
  echo "commit-subjects: no history to check (a tree without its commits)"
  exit 0
fi
problems=0
count=0
while IFS= read -r subject; do
  count=$((count + 1))
  problem="$(check "$subject")"
  if [ -n "$problem" ]; then
    echo "commit-subjects: $problem" >&2
    problems=$((problems + 1))
  fi
done < <(git log --format=%s "$rule_began..HEAD")
[ "$problems" -eq 0 ] || exit 1
echo "commit-subjects: $count subjects since $rule_began, each \"area: what\" within 72 characters"
