#!/usr/bin/env bash
# Builds the page (the web preset) and serves it on this machine:
#   bash scripts/play-web.sh [PORT]      (default 8080)
# then open the address it prints. Ctrl+C stops the server. The build's
# output goes to build/play-web.log, and is shown only when it fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" emscripten python3

cd "$here/.."
port="${1:-8080}"
jobs="$(nproc)"
mkdir -p build
log=build/play-web.log
: >"$log"
quietly() {
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "play-web.sh: the build failed; its output is above and in $PWD/$log" >&2
    exit 1
  fi
}
echo "play-web.sh: building the page, a few minutes the first time" >&2
# The web build takes its art generator and font table from a native build.
quietly cmake --preset debug
quietly cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel_glyph_table
quietly cmake --preset web
quietly cmake --build --preset web -j "$jobs"
# A quiet server: the address is all a player needs from it.
exec /usr/bin/python3 - "$port" build/web/site <<'SERVE'
import functools, http.server, sys

class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

port, site = int(sys.argv[1]), sys.argv[2]
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Quiet, directory=site))
except OSError as error:
    sys.exit("play-web.sh: port %d cannot be used (%s); name another: bash scripts/play-web.sh PORT" % (
        port, error.strerror))
print("Corvanel: http://127.0.0.1:%d/corvanel.html  (Ctrl+C stops the server)" % server.server_port, flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
SERVE
