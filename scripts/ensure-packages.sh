#!/usr/bin/env bash
# Installs the Debian packages a command needs when they are missing: as root
# with apt-get; otherwise prints the apt-get line and stops.
# Usage: ensure-packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
# A fresh machine's own updates may hold apt's lock: both steps wait for it
# (up to half an hour) rather than fail at once.
wait_for_lock=(-o DPkg::Lock::Timeout=1800)
echo "Installing ${missing[*]} (waiting for any other apt to finish first)" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get "${wait_for_lock[@]}" update -qq
apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
