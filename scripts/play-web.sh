#!/usr/bin/env bash
# Builds the page (the web preset) and serves it on this machine:
#   bash scripts/play-web.sh [PORT]      (default 8080)
# then open the address it prints. Ctrl+C stops the server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" emscripten python3

cd "$here/.."
port="${1:-8080}"
jobs="$(nproc)"
# The web build takes its art generator and font table from a native build.
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel_glyph_table
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "Corvanel: http://127.0.0.1:$port/corvanel.html"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build/web/site "$port"
