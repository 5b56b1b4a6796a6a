#!/usr/bin/env bash
# shellcheck disable=SC2317  # the set-ups run from the table of rows
# Where the game and its scripts are started from: the installed launcher in
# a folder removed under the player's shell, a checkout under a path with a
# space and a non-ASCII letter, and a machine whose own apt holds the lock.
# One row a case: what is set up and run, the status it ends with and a line
# its error output must hold.
# Usage: places_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'cd /; rm -rf "$scratch"' EXIT

# The game installed from the build, as a player's machine has it.
prefix="$scratch/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || exit 1
printf '100 tap Return\n300 close\n' >"$scratch/short.txt"

# --- the rows' set-ups; each runs in its own folder, its output captured ---

launcher_in_a_removed_folder() {
  mkdir gone && cd gone && rmdir ../gone
  CORVANEL_VIDEO=headless "$prefix/bin/corvanel" --record rel.rec --replay "$scratch/short.txt"
  local status=$?
  if [ -e "$prefix/share/corvanel/rel.rec" ]; then echo "the recording went among the game's files" >&2; return 99; fi
  return "$status"
}

launcher_in_a_folder() {
  mkdir here && cd here || return
  CORVANEL_VIDEO=headless "$prefix/bin/corvanel" --record rel.rec --replay "$scratch/short.txt" || return
  [ -s rel.rec ] || { echo "no recording in the folder started from" >&2; return 99; }
}

# The step that failed under such a path (help2man running the program for the
# manual page), then the play command itself.
tree_under_a_path_with_a_space() {
  local tree="$PWD/My Gamés/Corvanel"
  mkdir -p "$tree"
  tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
  cd "$tree" || return
  # shellcheck source=/dev/null
  source scripts/compile-cache.sh
  cmake --preset play >&2 && cmake --build --preset play --target corvanel_man >&2 || return
  [ -s build/play/packaging/corvanel.6.gz ] || { echo "no manual page" >&2; return 99; }
  bash scripts/play.sh --version >/dev/null
}

# apt as it meets a lock another apt holds: without DPkg::Lock::Timeout it
# fails at once, with one it waits that long. The machine's own updates are a
# process that holds the lock for two seconds.
ensure_packages_while_apt_is_busy() {
  mkdir bin
  cat >bin/apt-get <<'FAKE'
#!/usr/bin/env bash
wait=0
for word in "$@"; do case $word in DPkg::Lock::Timeout=*) wait=${word#*=} ;; esac; done
echo "apt-get $*" >>"$APT_LOG"
flock -w "$wait" "$APT_LOCK" true || { echo "E: Could not get lock $APT_LOCK" >&2; exit 100; }
FAKE
  printf '#!/bin/sh\necho "not-installed"\n' >bin/dpkg-query
  printf '#!/bin/sh\necho 0\n' >bin/id
  chmod +x bin/*
  export APT_LOG="$PWD/apt.log" APT_LOCK="$PWD/lock"
  flock "$APT_LOCK" sleep 2 &
  local holder=$!
  sleep 0.2
  PATH="$PWD/bin:$PATH" bash "$source_dir/scripts/ensure-packages.sh" some-package
  local status=$?
  wait "$holder"
  [ "$(grep -c 'DPkg::Lock::Timeout=' apt.log)" = 2 ] || { echo "not every apt-get waits: $(cat apt.log)" >&2; return 99; }
  return "$status"
}

rows=(
  # set-up | status | a line of its error output
  "launcher_in_a_removed_folder|2|corvanel: --record \"rel.rec\": a relative path, and the folder it would be taken from is gone (give a full path)"
  "launcher_in_a_folder|0|"
  "tree_under_a_path_with_a_space|0|"
  "ensure_packages_while_apt_is_busy|0|Installing some-package (waiting for any other apt to finish first)"
)

failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r name want_status want_line <<<"$row"
  folder="$scratch/$name"
  mkdir -p "$folder"
  (cd "$folder" && "$name") >"$folder/out" 2>"$folder/err"
  status=$?
  if [ "$status" != "$want_status" ] || { [ -n "$want_line" ] && ! grep -qxF -- "$want_line" "$folder/err"; }; then
    echo "FAILED $name: status $status (wanted $want_status), error output:" >&2
    tail -c 2000 "$folder/err" >&2
    failed=1
  else
    echo "ok $name"
  fi
done
exit $failed
