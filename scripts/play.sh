#!/usr/bin/env bash
# Builds the game (optimised) and starts it from the folder that holds its bitmaps.
# The build says one line the first time and nothing on later starts; its own
# output is shown only when it fails (and kept in build/play/play-build.log).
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
mkdir -p build/play
log=build/play/play-build.log

build() {
  cmake --preset play && cmake --build --preset play --target corvanel
}

first_build=no
[ -x build/play/run/corvanel ] || first_build=yes
if [ "$first_build" = yes ]; then
  # A first build costs about 120 s of one core's time, plus the configure.
  cores="$(nproc 2>/dev/null || echo 1)"
  echo "play.sh: building Corvanel, about $((120 / cores + 5)) s the first time; later starts are immediate" >&2
fi
build >"$log" 2>&1 &
builder=$!
# A later start that has changed sources to compile says so once it takes a while.
for _ in $(seq 20); do
  kill -0 "$builder" 2>/dev/null || break
  sleep 0.1
done
if [ "$first_build" = no ] && kill -0 "$builder" 2>/dev/null; then
  echo "play.sh: building the changes since the last start" >&2
fi
if ! wait "$builder"; then
  cat "$log" >&2
  echo "play.sh: the build failed; its output is above and in $PWD/$log" >&2
  exit 1
fi
cd build/play/run
exec ./corvanel "$@"
