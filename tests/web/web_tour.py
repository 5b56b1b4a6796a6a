#!/usr/bin/python3
"""The page in a real browser against the headless build.

Plays tests/web/tour.txt on the native game (headless, virtual clock) for the
reference pictures, then serves the web build on localhost, opens it in
Debian's Chromium (headless, over WebDriver), types the same keys and reads
the canvas once the picture is at rest: every point must equal the headless
capture pixel for pixel, the exit item must end the program with status 0,
and the page must log no error. Then the same with p3.bmp left out of the
package: the title, and Enter leading to the frame alone, as on the desktop.

Prints the differing pixels per point and the figures (first title picture,
play-screen work per tick, sizes), and exits 1 on any failure.

usage: web_tour.py --site build/web/site --game build/debug/run/corvanel --shots DIR
"""

import argparse
import base64
import functools
import gzip
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
BITMAPS = ["Title.bmp", "StartupMenu.bmp"] + ["p%d.bmp" % i for i in range(8)]
MISSING = "p3.bmp"

# As the Wine tour: twelve ticks of the play timer show anything still moving.
STILL_FOR = 0.4
POLL_EVERY = 0.04
PICTURE_TIMEOUT = 15.0
# Up is held until the characters rise; a jump lasts about half a second.
JUMP_HOLD = 0.16
JUMP_LASTS = 0.6

# A cheap fingerprint of the canvas, to see it change and come to rest.
CANVAS_HASH = """
const canvas = document.getElementById('corvanel');
const data = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
let hash = 2166136261;
for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619);
return canvas.width + 'x' + canvas.height + ':' + (hash >>> 0);
"""
CANVAS_PNG = "return document.getElementById('corvanel').toDataURL('image/png');"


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


SCRATCH = []


def scratch(name):
    """A fresh folder, removed at the end of the run."""
    SCRATCH.append(tempfile.mkdtemp(prefix="corvanel-web-%s-" % name))
    return SCRATCH[-1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def open_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1280,1024"):
        options.add_argument(argument)
    options.add_argument("--user-data-dir=" + scratch("chromium"))
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def compare(web, reference):
    """Differing pixels between two pictures (RGB) and their bounds."""
    if web.size != reference.size:
        return web.size[0] * web.size[1], None
    a, b = web.convert("RGB").tobytes(), reference.convert("RGB").tobytes()
    width = web.size[0]
    count, bounds = 0, None
    for i in range(0, len(a), 3):
        if a[i:i + 3] == b[i:i + 3]:
            continue
        count += 1
        x, y = (i // 3) % width, (i // 3) // width
        bounds = (x, y, x + 1, y + 1) if not bounds else (
            min(bounds[0], x), min(bounds[1], y), max(bounds[2], x + 1), max(bounds[3], y + 1))
    return count, bounds


class PageTour:
    """One page load: keys typed into the canvas, pictures taken at rest."""

    def __init__(self, driver, url):
        self.driver = driver
        self.errors = []
        self.logs = []
        self.shots = []
        self.failure = ""
        self.last_at_rest = None
        self.message_box = None
        self.status = None
        driver.get(url)
        self.canvas = driver.find_element(By.ID, "corvanel")

    def drain_log(self):
        for entry in self.driver.get_log("browser"):
            self.logs.append(entry["message"])
            if entry["level"] == "SEVERE":
                self.errors.append(entry["message"])

    def canvas_hash(self):
        return self.driver.execute_script(CANVAS_HASH)

    def picture(self):
        url = self.driver.execute_script(CANVAS_PNG)
        return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")

    def key(self, key, down=True, up=True):
        actions = ActionChains(self.driver)
        if down:
            actions.key_down(key)
        if up:
            actions.key_up(key)
        actions.perform()

    def at_rest(self, point, changes, keep=True):
        """Waits for the picture to change from the last one at rest (when `changes`), then to hold
        still; keeps it as `point` (when `keep`) to compare with the headless build's."""
        deadline = time.monotonic() + PICTURE_TIMEOUT
        changed = not changes
        still, still_since = None, time.monotonic()
        while time.monotonic() < deadline:
            seen = self.canvas_hash()
            if not changed:
                changed = seen != self.last_at_rest
                still, still_since = seen, time.monotonic()
            elif seen != still:
                still, still_since = seen, time.monotonic()
            elif time.monotonic() - still_since >= STILL_FOR:
                self.last_at_rest = still
                if keep:
                    self.shots.append((point, self.picture()))
                return True
            time.sleep(POLL_EVERY)
        self.shots.append((point, self.picture()))
        self.failure = point + (": the picture never came to rest" if changed else ": the picture never changed")
        return False

    def changes(self):
        deadline = time.monotonic() + PICTURE_TIMEOUT
        while time.monotonic() < deadline:
            if self.canvas_hash() != self.last_at_rest:
                return True
            time.sleep(POLL_EVERY)
        return False

    def exit_status(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            status = self.driver.execute_script("return document.body.dataset.exitStatus;")
            if status is not None:
                return int(status)
            time.sleep(POLL_EVERY)
        return None


def full_tour(tour, figures):
    steps = [(None, "title-0"), (Keys.ARROW_DOWN, "title-1"), (Keys.ARROW_UP, "title-0-again")]
    for key, point in steps:
        if key:
            tour.key(key)
        if not tour.at_rest(point, key is not None):
            return
        if point == "title-0":
            presents = tour.driver.execute_script("return Module.corvanelPage.presents;")
            figures["first title picture (ms from navigation)"] = presents[-1]
            if not whole_scale(tour):
                return
    tour.key(Keys.ENTER)
    if not tour.at_rest("play", True):
        return
    # The play screen, frame after frame: the program's work between its
    # waits (composing, presenting into the canvas) for each picture shown.
    # A still frame is not presented again, so the characters jump meanwhile
    # (Up held), which changes every frame.
    measure = "const page = Module.corvanelPage; return [page.busyTotal, page.frameCount, performance.now()];"
    tour.key(Keys.ARROW_UP, up=False)
    busy, frames, started = tour.driver.execute_script(measure)
    time.sleep(3)
    busy_end, frames_end, ended = tour.driver.execute_script(measure)
    tour.key(Keys.ARROW_UP, down=False)
    if frames_end > frames:
        figures["play frame work, compose + present (ms)"] = (busy_end - busy) / (frames_end - frames)
        figures["play frames a second"] = (frames_end - frames) * 1000 / (ended - started)
    time.sleep(JUMP_LASTS)
    if not tour.at_rest("jumps-landed", False, keep=False):
        return

    if not hidden_tab(tour, figures):
        return

    tour.key(Keys.ARROW_UP, up=False)
    time.sleep(JUMP_HOLD)
    jumped = tour.changes()
    tour.key(Keys.ARROW_UP, down=False)
    if not jumped:
        tour.failure = "holding Up did not move the characters"
        return
    time.sleep(JUMP_LASTS)
    if not tour.at_rest("play-landed", False):
        return
    # Right held while another tab comes in front: the page loses the focus and the key goes up,
    # so the characters stand still, though the browser never saw the key released.
    tour.key(Keys.ARROW_RIGHT, up=False)
    if not tour.changes():
        tour.failure = "holding Right did not move the characters"
        return
    switch_tabs(tour.driver, 0.5)
    back = tour.canvas_hash()
    time.sleep(STILL_FOR)
    stopped = tour.canvas_hash() == back
    tour.key(Keys.ARROW_RIGHT, down=False)
    if not stopped:
        tour.failure = "the characters kept walking after the page lost the focus"
        return
    tour.at_rest("play-after-focus-lost", False, keep=False)
    steps = [(Keys.ESCAPE, "title-after-play"), (Keys.ARROW_DOWN, "title-1-again"), (Keys.ENTER, "highscore"),
             (Keys.ESCAPE, "title-after-highscore"), (Keys.ARROW_DOWN, "title-1-once-more"),
             (Keys.ARROW_DOWN, "title-2")]
    for key, point in steps:
        tour.key(key)
        if not tour.at_rest(point, True):
            return
    tour.key(Keys.ENTER)
    status = tour.exit_status(PICTURE_TIMEOUT)
    if status != 0:
        tour.failure = "the exit item ended the program with status %s" % status


def whole_scale(tour):
    """The canvas shows each game pixel as a square of whole device pixels, the largest that fits."""
    width, height, ratio, room_x, room_y = tour.driver.execute_script("""
        const box = document.getElementById('corvanel').getBoundingClientRect();
        return [box.width, box.height, window.devicePixelRatio, window.innerWidth, window.innerHeight];""")
    scale = width * ratio / 640
    fits_next = (scale + 1) * 640 <= room_x * ratio and (scale + 1) * 480 <= room_y * ratio
    if scale < 1 or scale != int(scale) or height * ratio != 480 * scale or fits_next:
        tour.failure = "the canvas is %gx%g CSS pixels at %g device pixels each, in a page of %gx%g" % (
            width, height, ratio, room_x, room_y)
        return False
    return True


def switch_tabs(driver, seconds):
    """Another tab in front for a while, then the game's again."""
    game_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    time.sleep(seconds)
    driver.close()
    driver.switch_to.window(game_tab)


def hidden_tab(tour, figures):
    """Another tab in front for two seconds: the page is hidden, its timers slowed. Back in
    front, the game goes on at its own cadence: no burst of the ticks it missed."""
    driver = tour.driver
    driver.execute_script("""
        window.tourVisibility = [];
        document.addEventListener('visibilitychange', () => window.tourVisibility.push(
            [document.visibilityState, performance.now(), Module.corvanelPage.frameCount]));""")
    switch_tabs(driver, 2)
    # Jumping, every tick presents a new picture: the presents count the ticks.
    tour.key(Keys.ARROW_UP, up=False)
    time.sleep(0.5)
    seen, now, count = driver.execute_script(
        "return [window.tourVisibility, performance.now(), Module.corvanelPage.frameCount];")
    tour.key(Keys.ARROW_UP, down=False)
    time.sleep(JUMP_LASTS)
    if [state for state, _, _ in seen] != ["hidden", "visible"]:
        tour.failure = "another tab in front did not hide the page and back again: %s" % seen
        return False
    back_at, frames_then = seen[1][1], seen[1][2]
    rate = (count - frames_then) * 1000 / (now - back_at)
    figures["frames a second just after the tab is shown again"] = rate
    # 32 ms ticks make about 31 a second; catching up would make hundreds.
    if rate < 15:
        tour.failure = "%.0f frames a second after the tab came back: the game did not go on" % rate
        return False
    if rate > 45:
        tour.failure = "%.0f frames a second after the tab came back: a burst of catch-up ticks" % rate
        return False
    return tour.at_rest("play-after-hidden", False)


def missing_bitmap_tour(tour, figures):
    if not tour.at_rest("start", False):
        return
    tour.key(Keys.ENTER)
    tour.at_rest("after-enter", True)


FAILED_DEVICE = "DirectDrawCreate:1"


def message_box_tour(tour, figures):
    """DirectDraw cannot start: the program's message box, as a dialog in the page, waits
    for OK (Enter), then the program ends as the desktop build does."""
    deadline = time.monotonic() + PICTURE_TIMEOUT
    shown = None
    while time.monotonic() < deadline and not shown:
        shown = tour.driver.execute_script("""
            const dialog = document.querySelector('#corvanel-message[open]');
            return dialog ? [dialog.querySelector('h2').textContent, dialog.querySelector('p').textContent] : null;""")
        time.sleep(POLL_EVERY)
    if not shown:
        tour.failure = "no message box in the page"
        return
    tour.message_box = shown
    time.sleep(0.3)
    if tour.driver.execute_script("return document.body.dataset.exitStatus;") is not None:
        tour.failure = "the program ended without waiting for the message box"
        return
    tour.key(Keys.ENTER)
    tour.status = tour.exit_status(PICTURE_TIMEOUT)
    if tour.status is None:
        tour.failure = "the program did not end after the message box"


def package_without(site, missing, directory):
    """A copy of the page whose package lacks `missing`."""
    for name in os.listdir(site):
        if name not in ("corvanel.data", "corvanel-data.js"):
            shutil.copy(os.path.join(site, name), directory)
    packed = os.path.join(directory, "bitmaps")
    os.mkdir(packed)
    for bitmap in BITMAPS:
        if bitmap != missing:
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(ARGS.game)), bitmap), packed)
    command = ["/usr/bin/python3", "/usr/share/emscripten/tools/file_packager.py", "corvanel.data",
               "--preload"] + ["bitmaps/%s@/%s" % (b, b) for b in BITMAPS if b != missing] + [
               "--js-output=corvanel-data.js"]
    subprocess.run(command, cwd=directory, check=True, capture_output=True,
                   env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))


def check(name, tour, references, shots, table):
    """Compares a tour's shots with the headless captures; returns the failures."""
    failures = []
    if tour.failure:
        failures.append("%s: %s" % (name, tour.failure))
    for point, picture in tour.shots:
        picture.save(os.path.join(shots, "%s-web-%s.png" % (name, point)))
        reference_path = os.path.join(references, point + ".png")
        if not os.path.exists(reference_path):
            failures.append("%s: no headless capture of %s" % (name, point))
            continue
        shutil.copy(reference_path, os.path.join(shots, "%s-headless-%s.png" % (name, point)))
        count, bounds = compare(picture, Image.open(reference_path))
        table.append("%-10s %-24s %16d%s" % (name, point, count, "  %s" % (bounds,) if bounds else ""))
        if count:
            failures.append("%s: %s differs from the headless build in %d pixels" % (name, point, count))
    for error in tour.errors:
        failures.append("%s: console error: %s" % (name, error))
    return failures


def main():
    os.makedirs(ARGS.shots, exist_ok=True)
    run_dir = os.path.dirname(os.path.abspath(ARGS.game))
    failures, table, figures = [], [], {}

    references = scratch("headless")
    status, errors = headless_references(ARGS.game, os.path.join(HERE, "tour.txt"), references, run_dir)
    if status != 0:
        failures.append("headless tour ended with status %d: %s" % (status, errors))
    # The characters jumped before the tab was hidden and landed on the floor, as after the one jump.
    if os.path.exists(os.path.join(references, "play-landed.png")):
        shutil.copy(os.path.join(references, "play-landed.png"), os.path.join(references, "play-after-hidden.png"))

    damaged = scratch("missing")
    damaged_run = os.path.join(damaged, "run")
    os.mkdir(damaged_run)
    for bitmap in BITMAPS:
        if bitmap != MISSING:
            shutil.copy(os.path.join(run_dir, bitmap), damaged_run)
    damaged_references = os.path.join(damaged, "references")
    os.mkdir(damaged_references)
    headless_references(ARGS.game, os.path.join(HERE, "missing_bitmap.txt"), damaged_references, damaged_run)
    damaged_site = os.path.join(damaged, "site")
    os.mkdir(damaged_site)
    package_without(ARGS.site, MISSING, damaged_site)

    # The message box: the headless build says on stderr what the page shows.
    failed = subprocess.run([ARGS.game], cwd=run_dir, capture_output=True, text=True, timeout=60,
                            env=dict(os.environ, CORVANEL_VIDEO="headless", CORVANEL_FAIL=FAILED_DEVICE,
                                     CORVANEL_INPUT=os.path.join(HERE, "missing_bitmap.txt")))
    box_lines = [line.split(": ", 1) for line in failed.stderr.splitlines() if ": " in line]
    expected_box = (box_lines[0][0], "\n".join(text for _, text in box_lines)) if box_lines else None

    for name in ("corvanel.wasm", "corvanel.js", "corvanel.data", "corvanel-data.js", "corvanel.html"):
        with open(os.path.join(ARGS.site, name), "rb") as data:
            figures["gzip size of %s (bytes)" % name] = len(gzip.compress(data.read(), 9))

    driver = open_browser()
    try:
        for name, directory, query, tour_function, reference_dir in (
                ("tour", ARGS.site, "", full_tour, references),
                ("missing", damaged_site, "", missing_bitmap_tour, damaged_references),
                ("box", ARGS.site, "?fail=" + FAILED_DEVICE, message_box_tour, references)):
            server = serve(directory)
            try:
                tour = PageTour(driver, "http://127.0.0.1:%d/corvanel.html%s" % (server.server_port, query))
                tour_function(tour, figures)
                tour.drain_log()
            finally:
                server.shutdown()
            failures += check(name, tour, reference_dir, ARGS.shots, table)
            if name == "box":
                table.append("%-10s message box %s, then status %s" % (name, tour.message_box, tour.status))
                if tour.message_box and (tour.message_box[0], tour.message_box[1]) != expected_box:
                    failures.append("box: the page showed %s, the headless build %s" % (tour.message_box, expected_box))
                if tour.status is not None and tour.status & 0xFF != failed.returncode:
                    failures.append("box: status %s in the page, %d headless" % (tour.status, failed.returncode))
            with open(os.path.join(ARGS.shots, name + "-console.txt"), "w") as log:
                log.write("\n".join(tour.logs) + "\n")
    finally:
        driver.quit()

    header = "%-10s %-24s %16s  where (left, top, right, bottom)" % ("run", "point", "differing pixels")
    with open(os.path.join(ARGS.shots, "differences.txt"), "w") as out:
        out.write("\n".join([header] + table) + "\n")
    print(header)
    print("\n".join(table))
    print("shots in " + ARGS.shots)
    print()
    for name, value in figures.items():
        print("%-44s %s" % (name, "%.2f" % value if isinstance(value, float) else value))
    for failure in failures:
        print("FAIL: " + failure)
    print("web tour: %s" % ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the web build's folder (build/web/site)")
    parser.add_argument("--game", required=True, help="the native game, beside its bitmaps (build/debug/run/corvanel)")
    parser.add_argument("--shots", required=True, help="where the pictures and the table go")
    ARGS = parser.parse_args()
    ARGS.game = os.path.abspath(ARGS.game)
    ARGS.site = os.path.abspath(ARGS.site)
    try:
        status = main()
    finally:
        for folder in SCRATCH:
            shutil.rmtree(folder, ignore_errors=True)
    sys.exit(status)
