# shellcheck shell=bash
# Sourced by the build scripts from the top of the tree: every compile of a
# build configured here goes through ccache, unless the caller chose a launcher.
# Paths are hashed relative to the tree and the build folder is left out of
# the hash, so the mutation check's copies of the tree take the debug build's
# objects and a second run compiles only what changed. Depend mode takes the
# headers from the compiler's own dependency list instead of preprocessing
# each file a second time, which keeps a cold build's cost to the compiles.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
fi
