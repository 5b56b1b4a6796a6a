# The Debian packages each command needs; sourced by the scripts beside it.
# ccache: the builds share their compiles (scripts/compile-cache.sh), and putting
# each mutated file back costs the mutation check no second compile; lld links
# the mutation check's builds.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config ccache libsdl2-dev libfreetype-dev libpng-dev fonts-dejavu-core
  libwayland-dev wayland-protocols libxkbcommon-dev)
# The real-window tests run under Xvfb, with openbox and with no window manager,
# and under Wayland compositors on their headless backends (sway, weston, kwin's
# virtual one: about 140 packages without recommends, and mutter). kwin's session has a
# D-Bus bus of its own (dbus-daemon), read back through python3-dbus, and is
# typed at through its fake-input protocol (plasma-wayland-protocols' XML);
# mutter is typed into and read back over its D-Bus interfaces (GIO), its screen
# cast through PipeWire (wireplumber links it) and GStreamer's reader;
# help2man writes the manual page that the build under an odd path is checked on.
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox libx11-dev libxtst-dev sway wtype grim
  weston kwin-wayland dbus-daemon python3-dbus plasma-wayland-protocols mutter libglib2.0-dev pipewire wireplumber
  gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good help2man)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 wine wine64 xvfb xauth)
RELIABILITY_PACKAGES=(clang-14 libclang-rt-14-dev valgrind)
# The layout of the C++ files (scripts/format-check.sh).
FORMAT_PACKAGES=(clang-format-14)
MUTATION_PACKAGES=(python3 ccache lld)
# The page: Emscripten, and Chromium driven over WebDriver for its check
# (Debian's python3, not another one on the PATH, runs the harness).
WEB_PACKAGES=(emscripten python3 chromium chromium-driver python3-selenium python3-pil)
# Building and checking the Debian package and the Windows installer.
PACKAGE_PACKAGES=(dpkg-dev fakeroot file gzip help2man lintian desktop-file-utils appstream nsis python3)
