#!/usr/bin/env bash
# Builds the page with Emscripten (the web preset) and checks it: its own
# memory copies, compares and fills under node, then in Debian's Chromium
# the web tour's cases (tests/web/web_tour.py --list), picture by picture
# against the headless build. Takes the native tools and the headless game
# from the debug tree, building them first. Times nothing: the page's
# figures are bench/web/page_bench.py's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

cd "$here/.."
source "$here/compile-cache.sh"
jobs="$(nproc)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel_glyph_table corvanel
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
# The page's own C library functions first, under node.
node build/web/corvanel_c_library_test.js
/usr/bin/python3 tests/web/web_tour.py --site build/web/site --game build/debug/run/corvanel --shots build/web/shots
