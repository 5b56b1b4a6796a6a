#!/usr/bin/env bash
# Builds the Debian package and the Windows installer, and checks that each
# installs, runs and goes away cleanly:
#  - the .deb: lintian (no errors), desktop-file-validate, appstreamcli; then
#    apt-get install on this machine, --version and a headless tour through the
#    installed launcher from another folder (the same pictures as the build
#    tree), apt-get purge, and the file lists before and after compared;
#  - the installer: a silent install in a fresh Wine prefix, the Wine tour from
#    the Start-menu shortcut's working folder (the same pictures as the Linux
#    build), a silent uninstall, and no files or uninstall entry left.
# Runs as root (it installs a package). Prints the package sizes and lintian's
# output.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "package-check.sh installs and purges a package on this machine: run it as root" >&2
  exit 1
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
                           "${PACKAGE_PACKAGES[@]}"

cd "$here/.."
source "$here/compile-cache.sh"
root=$PWD
jobs="$(nproc)"
work="$root/build/package-check"
rm -rf "$work"
mkdir -p "$work"
started=$SECONDS

fail() {
  echo "package-check: $*" >&2
  exit 1
}

# ---------------------------------------------------------------- Debian ---
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
rm -rf build/package/packages
cpack --preset deb >/dev/null
deb=$(echo build/package/packages/corvanel_*_amd64.deb)
[ -f "$deb" ] || fail "cpack made no corvanel_<version>_amd64.deb"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "corvanel_${version}_amd64.deb" ] || fail "unexpected name $deb"

echo "== lintian $(basename "$deb")"
# Errors fail; warnings and infos are shown (the report lists and justifies them).
lintian --info --display-info --pedantic "$deb" 2>&1 | grep -v '^N:\|privileges is not recommended' \
  | tee "$work/lintian.txt" || true
if grep -q '^E:' "$work/lintian.txt"; then
  fail "lintian reports errors"
fi

unpacked="$work/deb"
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/corvanel.desktop"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
for size in 32 48 64 128 256; do
  icon="$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/corvanel.png"
  [ "$(file -b "$icon" | grep -o '[0-9]* x [0-9]*')" = "$size x $size" ] || fail "$icon is not $size x $size"
done
zcat "$unpacked/usr/share/man/man6/corvanel.6.gz" | grep -qF 'screenshot\-dir' \
  || fail "the manual page lacks the options of --help"

# The paths the machine holds, less what dpkg and apt keep about packages
# (the package's record and apt's state change there by design). The caches
# the icon and desktop-entry triggers rebuild keep their names.
machine_files() {
  find /usr /etc /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \) -prune -o -print | sort
}

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"
}

if dpkg-query -W -f='${Status}' corvanel 2>/dev/null | grep -q installed; then
  echo "== corvanel is installed already; purging it first"
  apt_get purge corvanel >/dev/null
fi
machine_files >"$work/files-before.txt"
apt_get install --no-install-recommends "./$deb" >/dev/null
trap 'apt_get purge corvanel >/dev/null 2>&1 || true' EXIT
dpkg -L corvanel | sort >"$work/package-files.txt"

echo "== the installed game"
[ "$(/usr/games/corvanel --version)" = "corvanel $version" ] || fail "corvanel --version: $(/usr/games/corvanel --version)"
[ "$(PATH=/usr/games:/usr/bin:/bin corvanel --version)" = "corvanel $version" ] || fail "corvanel is not on the games path"

# The same tour, headless, through the installed launcher started from a
# folder of its own, and by the build tree's program in its run folder.
tour() {  # SHOTS_DIR: writes the tour script for that folder
  cat <<TOUR
100 capture $1/title.png
300 tap Down
500 capture $1/menu-second.png
700 tap Up
900 tap Return
1900 capture $1/play.png
2000 down Up
2300 capture $1/jump.png
2400 up Up
2600 down Right
3400 capture $1/walk.png
3500 up Right
3600 tap Escape
4200 capture $1/back.png
4400 close
TOUR
}
run_tour() {  # FOLDER SHOTS PROGRAM...
  local folder=$1 shots=$2
  shift 2
  mkdir -p "$shots" "$work/home"
  tour "$shots" >"$shots.txt"
  (cd "$folder" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" CORVANEL_VIDEO=headless \
     CORVANEL_INPUT="$shots.txt" "$@")
}
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
run_tour "$elsewhere" "$work/installed-shots" /usr/games/corvanel --record session.txt \
  || fail "the installed game's tour ended with status $?"
# A relative path on the command line is the starting folder's, not the data folder's.
[ -s "$elsewhere/session.txt" ] || fail "--record session.txt did not write into the starting folder"
[ ! -e /usr/share/games/corvanel/session.txt ] || fail "--record wrote into the data folder"
run_tour build/package/run "$work/build-shots" ./corvanel || fail "the build tree's tour ended with status $?"
for shot in "$work"/build-shots/*.png; do
  cmp -s "$shot" "$work/installed-shots/$(basename "$shot")" \
    || fail "$(basename "$shot") differs between the installed game and the build tree"
done
echo "same pictures: $(cd "$work/build-shots" && echo *.png)"

apt_get purge corvanel >/dev/null
trap - EXIT
machine_files >"$work/files-after.txt"
dpkg-query -W -f='${Status}' corvanel 2>/dev/null | grep -q installed && fail "corvanel is still installed"
if ! diff -u "$work/files-before.txt" "$work/files-after.txt" >"$work/files-diff.txt"; then
  cat "$work/files-diff.txt"
  fail "apt-get purge corvanel left the machine's files different"
fi
echo "purged: $(wc -l <"$work/files-before.txt") paths before installing and after purging, the same;" \
     "the package had $(wc -l <"$work/package-files.txt")"

# --------------------------------------------------------------- Windows ---
# The cross build takes its native tools from the debug tree (see windows-check.sh).
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target corvanel_artgen corvanel wine_tour_tests
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
rm -rf build/windows/packages
cpack --preset windows >/dev/null
setup=$(echo build/windows/packages/corvanel-*-setup.exe)
[ "$setup" = "build/windows/packages/corvanel-$version-setup.exe" ] || fail "cpack made no corvanel-$version-setup.exe"
zip=build/windows/corvanel-windows.zip
[ -f "$zip" ] || fail "the Windows build made no $zip"

# A prefix of its own, made afresh: what it holds before the install is the
# measure of what the uninstall must leave.
export CORVANEL_WINEPREFIX="$work/wine-prefix"
export WINEPREFIX="$CORVANEL_WINEPREFIX"
# One X server for the installer's programs, kept until the end: the
# uninstaller hands over to a copy of itself and returns at once, and the copy
# needs its display until it is done.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n 1 "$work/display")"
wine_run() { DISPLAY="$display" "$root/tests/wine/wine-run.sh" "$@"; }
drive="$WINEPREFIX/drive_c"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvanel'
vendor_key='HKLM\Software\Corvanel'
# The installer is a 32-bit program: its keys may be in either registry view.
registry_holds() {  # KEY
  wine reg query "$1" /reg:32 >/dev/null 2>&1 || wine reg query "$1" /reg:64 >/dev/null 2>&1
}
registry_value() {  # KEY NAME
  { wine reg query "$1" /v "$2" /reg:32 2>/dev/null || wine reg query "$1" /v "$2" /reg:64 2>/dev/null; } \
    | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
# Everything under C:, less the temporary folders. An NSIS uninstaller runs
# from a copy of itself in %TEMP% so that it can delete the original, and has
# the copy deleted at the next restart; the empty folder it held stays there
# (checked below: no file is left).
prefix_files() {
  (cd "$drive" && find . -path './users/*/Temp' -prune -o -path '*/AppData/Local/Temp' -prune \
     -o -path ./windows/temp -prune -o -print) | sort
}
# The software keys of the registry, machine and user, as text.
registry_software() {  # FILE-STEM
  local hive
  for hive in HKLM HKCU; do
    wine reg export "$hive\\Software" "$1-$hive.reg" /y >/dev/null 2>&1
  done
  wineserver --wait
}
wine_run wineboot --init >/dev/null 2>&1 || true
wineserver --wait
prefix_files >"$work/wine-files-before.txt"
registry_software "$work/wine-registry-before"

echo "== $(basename "$setup") /S"
wine_run "$setup" /S
wineserver --wait
installed="$drive/Program Files/Corvanel"
for file in corvanel.exe Title.bmp StartupMenu.bmp p0.bmp p7.bmp LICENSE.txt Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "no $file in C:\\Program Files\\Corvanel"
done
registry_holds "$uninstall_key" || fail "no uninstall entry $uninstall_key"
[ "$(registry_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is not $version"
[ "$(registry_value "$uninstall_key" DisplayIcon)" = 'C:\Program Files\Corvanel\corvanel.exe' ] \
  || fail "the uninstall entry's icon is $(registry_value "$uninstall_key" DisplayIcon)"
shortcut=$(find "$drive" -path '*Start Menu/Programs/Corvanel/Corvanel.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut Corvanel.lnk"
# The shortcut's target and working folder, from the link file's string data.
read_shortcut() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & 0x1:                       # an item list of the target
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x2:                       # where the target lies: its local path
    info = data[at:at + struct.unpack_from("<I", data, at)[0]]
    base = struct.unpack_from("<I", info, 16)[0]
    target = info[base:info.index(b"\0", base)].decode("latin-1")
    at += len(info)
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, at)[0]
        width = 2 if flags & 0x80 else 1
        raw = data[at + 2:at + 2 + count * width]
        strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1")
        at += 2 + count * width
print(target or strings.get("relative", ""))
print(strings.get("workdir", ""))
PY
}
{ read -r target; read -r workdir; } < <(read_shortcut "$shortcut")
echo "shortcut: $target, working folder $workdir"
[ "$(echo "$target" | tr 'A-Z/' 'a-z\\' | sed 's/\\\.\\/\\/')" = 'c:\program files\corvanel\corvanel.exe' ] \
  || fail "the shortcut starts $target"
[ "$workdir" = 'C:\Program Files\Corvanel' ] || fail "the shortcut's working folder is $workdir"

echo "== the Wine tour from the shortcut's folder"
status=0
CORVANEL_WINDOWS_RUN_DIR="$(winepath -u "$workdir" 2>/dev/null)" CORVANEL_WINE_SHOTS="$work/wine-shots" DISPLAY= \
  build/debug/tests/wine/wine_tour_tests --gtest_color=no >"$work/wine-tour.log" 2>&1 || status=$?
grep -A20 '^point' "$work/wine-tour.log" | grep -v '^\[' || true
[ "$status" -eq 0 ] || { cat "$work/wine-tour.log"; fail "the installed program's tour under Wine failed"; }

echo "== Uninstall.exe /S"
wine_run 'C:\Program Files\Corvanel\Uninstall.exe' /S
# The uninstaller hands over to its copy and returns: wait for every program
# of the prefix, then restart Wine as Windows would restart, which deletes the copy.
wineserver --wait
wine_run wineboot --restart >/dev/null 2>&1 || true
wineserver --wait
left=$(find "$drive/users" -path '*/Temp/*' -type f)
[ -z "$left" ] || fail "the uninstall left in the temporary folder: $left"
prefix_files >"$work/wine-files-after.txt"
if ! diff -u "$work/wine-files-before.txt" "$work/wine-files-after.txt" >"$work/wine-files-diff.txt"; then
  cat "$work/wine-files-diff.txt"
  fail "the uninstall left files behind"
fi
registry_holds "$uninstall_key" && fail "the uninstall entry $uninstall_key is still there"
registry_holds "$vendor_key" && fail "the registry key $vendor_key is still there"
registry_software "$work/wine-registry-after"
for hive in HKLM HKCU; do
  cmp -s "$work/wine-registry-before-$hive.reg" "$work/wine-registry-after-$hive.reg" \
    || fail "$hive\\Software differs after the uninstall (see $work/wine-registry-*-$hive.reg)"
done
echo "uninstalled: $(wc -l <"$work/wine-files-before.txt") paths under C: before installing and after uninstalling," \
     "the same; HKLM\\Software and HKCU\\Software the same; no uninstall entry"

echo "== sizes"
ls -l "$deb" "$setup" "$zip" | awk '{ printf "%10d  %s\n", $5, $NF }'
echo "package-check: every check passed in $((SECONDS - started)) s"
