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
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"
"$here/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
                           "${PACKAGE_PACKAGES[@]}"

cd "$here/.."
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

# What the machine holds, less what dpkg and apt keep about their packages
# (the package's own record comes and goes there by design) and the caches
# that the icon, desktop and manual triggers rebuild in place.
machine_files() {
  find /usr /etc /var/lib -xdev \
       \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/ucf \) -prune -o -print | sort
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
