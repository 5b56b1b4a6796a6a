#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says
# (Debian's clang-format-14); names the files that are not and fails.
#   bash scripts/format-check.sh          check
#   bash scripts/format-check.sh --fix    lay them out
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${FORMAT_PACKAGES[@]}"
cd "$here/.."
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${files[@]}"
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! clang-format-14 --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format-check: ${#unformatted[@]} of ${#files[@]} files are not laid out as .clang-format says:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "format-check: bash scripts/format-check.sh --fix lays them out" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files laid out as .clang-format says"
