#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, making the
# prefix on first use; with no X display it starts a private X server.
# Usage: CORVANEL_WINEPREFIX=DIR wine-run.sh PROGRAM.exe [ARG...]
set -euo pipefail

export WINEPREFIX="${CORVANEL_WINEPREFIX:?set CORVANEL_WINEPREFIX to the prefix directory}"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would prompt.
# No menu builder: an installer's shortcuts must not become Linux desktop entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

make_prefix() {
  [ -f "$WINEPREFIX/.corvanel-ready" ] && return
  echo "Making the Wine prefix $WINEPREFIX" >&2
  wineboot --init >/dev/null 2>&1
  # The GL drivers are not installed, and GDI drawing is steadier under Xvfb.
  wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f >/dev/null 2>&1
  wineserver --wait
  touch "$WINEPREFIX/.corvanel-ready"
}

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  make_prefix
) 9>"$WINEPREFIX.lock"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" wine "$@"
fi
exec wine "$@"
