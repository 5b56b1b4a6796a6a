#!/usr/bin/env bash
# Builds the game (optimised) and starts it from the folder that holds its bitmaps.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}"

cd "$here/.."
cmake --preset release -DCORVANEL_TESTS=OFF >/dev/null
cmake --build --preset release --target corvanel
cd build/release/run
exec ./corvanel "$@"
