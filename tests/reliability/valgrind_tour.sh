#!/usr/bin/env bash
# Plays a scripted tour of every screen under valgrind memcheck: title menu,
# play with walking and jumping, high scores, and out through the exit item.
# Any memory error or leak fails it; nothing of ours is suppressed.
# Usage: valgrind_tour.sh VALGRIND CORVANEL RUN_DIR [WxHxBPP]
set -euo pipefail
valgrind="$1"
program="$2"
run_dir="$3"
screen="${4:-1024x768x32}"

folder="$(mktemp -d "${TMPDIR:-/tmp}/corvanel-valgrind-XXXXXX")"
trap 'rm -rf "$folder"' EXIT
cp "$run_dir"/*.bmp "$folder"/
cp "$(dirname "${BASH_SOURCE[0]}")/full_tour.txt" "$folder/tour.txt"

cd "$folder"
status=0
CORVANEL_VIDEO=headless CORVANEL_INPUT=tour.txt CORVANEL_SCREEN="$screen" \
  "$valgrind" --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
              --track-origins=yes --quiet "$program" || status=$?
if [ "$status" -ne 0 ]; then
  echo "valgrind tour failed with exit status $status" >&2
  exit 1
fi
echo "valgrind tour: clean"
