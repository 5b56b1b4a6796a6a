#!/usr/bin/env bash
# Builds every artefact players get twice, in this tree and in a copy of it at
# another path, and compares them byte for byte: the Debian package, the
# Windows executable, its zip and its installer, and every file of the page.
# Dates come from the last commit (SOURCE_DATE_EPOCH), so a build on another
# day gives the same bytes too (the copy is built later than the tree, so a
# time of day that slipped in shows); a difference names the artefact and fails.
# The tree's own artefacts are reused when the test command made them before.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
                           "${PACKAGE_PACKAGES[@]}"

cd "$here/.."
root=$PWD
jobs="$(nproc)"
# The tree's build dates itself by its last commit; the copy, which has no
# history, is given that date as a builder elsewhere would give it.
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}"
[ -n "$epoch" ] || { echo "reproducible-check: no commit to date the build by; set SOURCE_DATE_EPOCH" >&2; exit 1; }

# A longer path than the tree's, with other names, and the tree's files as
# they are now (committed or not).
copy="$root/build/reproducible/a-second-copy-of-the-tree"
rm -rf "$root/build/reproducible"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - -f - | tar -x -C "$copy"

build_artefacts() (
  cd "$1"
  source scripts/compile-cache.sh
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel_glyph_table corvanel wine_tour_tests >/dev/null
  cmake --preset package >/dev/null
  cmake --build --preset package -j "$jobs" >/dev/null
  rm -rf build/package/packages
  cpack --preset deb >/dev/null
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs" >/dev/null
  rm -rf build/windows/packages
  cpack --preset windows >/dev/null
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs" >/dev/null
)

started=$SECONDS
build_artefacts "$root"
SOURCE_DATE_EPOCH="$epoch" build_artefacts "$copy"

artefacts() {  # TREE: the artefacts' paths, relative to TREE
  (cd "$1" && { ls build/package/packages/*.deb build/windows/packages/*-setup.exe
                echo build/windows/run/corvanel.exe
                echo build/windows/corvanel-windows.zip
                find build/web/site -type f | sort; })
}
status=0
count=0
while read -r artefact; do
  count=$((count + 1))
  if [ ! -f "$copy/$artefact" ]; then
    echo "reproducible-check: $artefact is missing from the second build" >&2
    status=1
  elif ! cmp -s "$root/$artefact" "$copy/$artefact"; then
    echo "reproducible-check: $artefact differs between $root and $copy:" >&2
    cmp "$root/$artefact" "$copy/$artefact" | head -n 1 >&2 || true
    status=1
  fi
done < <(artefacts "$root")
[ "$status" -eq 0 ] && rm -rf "$root/build/reproducible"
echo "reproducible-check: $count artefacts built in two folders, $([ "$status" -eq 0 ] && echo "the same bytes" || echo "some differ")," \
     "in $((SECONDS - started)) s"
exit "$status"
