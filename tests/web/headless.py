"""The headless build's side of the web tour: its pictures and the page's site without a bitmap.

The native game plays a script of the tour on the virtual clock (tour.txt,
missing_bitmap.txt) and captures each point once at rest; the page's pictures
are compared with those, pixel for pixel.
"""

import os
import shutil
import subprocess

from PIL import ImageChops

BITMAPS = ["Title.bmp", "StartupMenu.bmp"] + ["p%d.bmp" % i for i in range(8)]
MISSING = "p3.bmp"


def headless_references(game, script, directory, run_dir):
    """Runs the native game headless on `script` in `run_dir`; captures land in `directory`."""
    lines = []
    for line in open(script):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        if fields[1] == "capture":
            fields[2] = os.path.join(directory, fields[2])
        lines.append(" ".join(fields))
    scripted = os.path.join(directory, "script.txt")
    with open(scripted, "w") as out:
        out.write("\n".join(lines) + "\n")
    environment = dict(os.environ, CORVANEL_VIDEO="headless", CORVANEL_INPUT=scripted)
    run = subprocess.run([game], cwd=run_dir, env=environment, capture_output=True, text=True, timeout=120)
    return run.returncode, run.stderr


def compare(web, reference):
    """Differing pixels between two pictures (RGB) and their bounds."""
    if web.size != reference.size:
        return web.size[0] * web.size[1], None
    difference = ImageChops.difference(web.convert("RGB"), reference.convert("RGB"))
    red, green, blue = difference.split()
    differs = ImageChops.lighter(red, ImageChops.lighter(green, blue)).point(lambda value: 255 if value else 0)
    return differs.histogram()[255], differs.getbbox()


def package_without(site, missing, run_dir, directory):
    """A copy of the page in `directory` whose package lacks `missing`, packed from the bitmaps
    beside the native game in `run_dir`."""
    for name in os.listdir(site):
        if name not in ("corvanel.data", "corvanel-data.js"):
            shutil.copy(os.path.join(site, name), directory)
    packed = os.path.join(directory, "bitmaps")
    os.mkdir(packed)
    for bitmap in BITMAPS:
        if bitmap != missing:
            shutil.copy(os.path.join(run_dir, bitmap), packed)
    command = ["/usr/bin/python3", "/usr/share/emscripten/tools/file_packager.py", "corvanel.data",
               "--preload"] + ["bitmaps/%s@/%s" % (b, b) for b in BITMAPS if b != missing] + [
               "--js-output=corvanel-data.js"]
    subprocess.run(command, cwd=directory, check=True, capture_output=True,
                   env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
