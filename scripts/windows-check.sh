#!/usr/bin/env bash
# Builds the native tools in the debug tree, cross-builds corvanel.exe and
# corvanel-windows.zip with mingw-w64, then checks the executable under Wine:
# the platform-behaviour tests, and the tour of the screens picture by picture
# against the Linux build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

cd "$here/.."
source "$here/compile-cache.sh"
jobs="$(nproc)"
# The native tools the Windows build takes from the debug tree: the art
# generator, and the Linux game and the tour that the check compares with.
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel wine_tour_tests
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
status=0
ctest --preset windows || status=$?
differences=build/windows/wine-shots/differences.txt
if [ -f "$differences" ]; then
  echo "Differing pixels, corvanel.exe under Wine against the Linux build:"
  cat "$differences"
fi
exit "$status"
