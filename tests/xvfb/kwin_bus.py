#!/usr/bin/python3
"""Asks a private kwin session, over its own D-Bus session bus, for what the
tests need of it that no Wayland client is given.

  kwin_bus.py capture PATH   the whole workspace in the outputs' own pixels,
                             written to PATH as a binary PPM (whole or absent)
  kwin_bus.py close          closes the active window, as its close button does

A capture comes through org.kde.KWin.ScreenShot2: kwin writes the raw pixels
into a pipe passed with the call and returns their layout. kwin 5.27 grants
that interface only to callers a desktop file names, or to any caller when it
runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, as KwinSession starts it.
Closing runs a one-line KWin script through org.kde.kwin.Scripting.
Ends with status 0 when done, 1 otherwise; every call gives up after 20 s.
"""
import os
import select
import sys
import tempfile
import time

import dbus

TIMEOUT_S = 20
QIMAGE_RGB32, QIMAGE_ARGB32, QIMAGE_ARGB32_PREMULTIPLIED = 4, 5, 6


def kwin(bus, path, interface):
    return dbus.Interface(bus.get_object("org.kde.KWin", path, introspect=False), interface)


def read_all(fd, size):
    """Reads up to `size` bytes until the writer closes, within the timeout."""
    data = bytearray()
    deadline = time.monotonic() + TIMEOUT_S
    while len(data) <= size:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError("kwin wrote no picture in time")
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            return bytes(data)
        data += chunk
    raise ValueError("kwin wrote more than the picture it described")


def capture(bus, path):
    screenshot = kwin(bus, "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2")
    reader, writer = os.pipe()
    try:
        layout = screenshot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(writer),
                                             signature="a{sv}h", timeout=TIMEOUT_S)
        os.close(writer)
        writer = -1
        width, height, stride = int(layout["width"]), int(layout["height"]), int(layout["stride"])
        if str(layout.get("type", "")) != "raw" or int(layout["format"]) not in (
                QIMAGE_RGB32, QIMAGE_ARGB32, QIMAGE_ARGB32_PREMULTIPLIED):
            raise ValueError("a picture in a layout this reader does not know: %r" % dict(layout))
        raw = read_all(reader, stride * height)
    finally:
        os.close(reader)
        if writer >= 0:
            os.close(writer)
    if len(raw) != stride * height or stride < width * 4:
        raise ValueError("a picture of %d bytes for %dx%d at stride %d" % (len(raw), width, height, stride))
    # Each pixel a little-endian 0xAARRGGBB word: B, G, R, A in memory.
    rgb = bytearray(width * height * 3)
    for row in range(height):
        line = raw[row * stride:row * stride + width * 4]
        out = row * width * 3
        rgb[out + 0:out + width * 3:3] = line[2::4]
        rgb[out + 1:out + width * 3:3] = line[1::4]
        rgb[out + 2:out + width * 3:3] = line[0::4]
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as part:
        part.write(b"P6\n%d %d\n255\n" % (width, height))
        part.write(rgb)
    os.replace(part.name, path)


def close(bus):
    with tempfile.NamedTemporaryFile("w", suffix=".js", dir=os.environ.get("XDG_RUNTIME_DIR"), delete=False) as script:
        script.write("if (workspace.activeClient) workspace.activeClient.closeWindow();\n")
    try:
        scripting = kwin(bus, "/Scripting", "org.kde.kwin.Scripting")
        name = "corvanel-close-%d" % os.getpid()
        # loadScript has two overloads: the path alone, and the path and a name.
        number = int(scripting.loadScript(script.name, name, signature="ss", timeout=TIMEOUT_S))
        if number < 0:
            raise ValueError("kwin did not load the script")
        kwin(bus, "/%d" % number, "org.kde.kwin.Script").run(timeout=TIMEOUT_S)
        scripting.unloadScript(name, signature="s", timeout=TIMEOUT_S)
    finally:
        os.remove(script.name)


def main(argv):
    if len(argv) < 2 or (argv[1], len(argv)) not in (("capture", 3), ("close", 2)):
        print(__doc__, file=sys.stderr)
        return 1
    try:
        bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        if argv[1] == "capture":
            capture(bus, argv[2])
        else:
            close(bus)
    except (dbus.exceptions.DBusException, OSError, KeyError, ValueError) as error:
        print("kwin_bus.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
