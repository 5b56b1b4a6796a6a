#!/usr/bin/env bash
# Builds the game (optimised) and starts it from the folder that holds its bitmaps.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}"

# Paths on the command line are the caller's folder's, not the run folder's;
# empty for a folder removed under the caller, whose relative paths the game
# then refuses.
CORVANEL_START_DIR=$(pwd 2>/dev/null) && [ -d "$CORVANEL_START_DIR" ] || CORVANEL_START_DIR=
export CORVANEL_START_DIR
cd "$here/.."
cmake --preset play >/dev/null
cmake --build --preset play --target corvanel
cd build/play/run
exec ./corvanel "$@"
