#!/usr/bin/python3
"""The page in a real browser against the headless build.

Plays tests/web/tour.txt on the native game (headless, virtual clock) for the
reference pictures, then serves the web build on localhost, opens it in
Debian's Chromium (headless, over WebDriver), types the same keys and reads
the program's picture once it is at rest: every point must equal the headless
capture pixel for pixel, the exit item must end the program with status 0,
and the page must log no error. Then the same with p3.bmp left out of the
package: the title, and Enter leading to the frame alone, as on the desktop.
Then the devices: a phone's touch screen upright and sideways (the picture
at the fit the controls leave, on the screen as the page scales it; the
controls drawn, no font asked for them; the tour played on the on-screen
controls, two fingers at once), desktop windows of several sizes (the fit,
the keys line under the picture), a game controller fed through the page's
test hook, full screen by the page's button and by F11 and Alt+Enter. Then
each way the load can fail, its line on the page and its button to try again;
offline: the page again from its service worker with the server gone, then a
changed build taken up on the next visit; and two builds under two folders
of one site, both playing offline.

Prints the differing pixels per point and the figures (first title picture,
from a fresh browser and on a first visit with the browser running,
play-screen work per tick, beside the native release build's when given,
sizes), and exits 1 on any failure.

usage: web_tour.py --site build/web/site --game build/debug/run/corvanel --shots DIR
                   [--native build/release/run/corvanel] [--only TOUR,...]
"""

import argparse
import base64
import functools
import gzip
import http.server
import io
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_SOURCES = os.path.join(HERE, "..", "..", "platform", "host", "web")
BITMAPS = ["Title.bmp", "StartupMenu.bmp"] + ["p%d.bmp" % i for i in range(8)]
MISSING = "p3.bmp"

# As the Wine tour: twelve ticks of the play timer show anything still moving.
STILL_FOR = 0.4
POLL_EVERY = 0.04
PICTURE_TIMEOUT = 15.0
# Up is held until the characters rise; a jump lasts about half a second.
JUMP_HOLD = 0.16
JUMP_LASTS = 0.6

# A cheap fingerprint of the program's picture, to see it change and come to rest.
CANVAS_HASH = """
const canvas = window.Module && Module.corvanelPage && Module.corvanelPage.picture;
if (!canvas) return 'none';
const data = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
let hash = 2166136261;
for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619);
return canvas.width + 'x' + canvas.height + ':' + (hash >>> 0);
"""
CANVAS_PNG = "return Module.corvanelPage.picture.toDataURL('image/png');"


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

    def do_GET(self):
        if not self.misbehaves():
            super().do_GET()

    def do_HEAD(self):
        if not self.misbehaves():
            super().do_HEAD()

    def misbehaves(self):
        """Answers as the server's `failing` says, if it names this file: (how, file) with how
        'missing' (404), 'dropped' (half the file, then the connection closes) or 'damaged'
        (other bytes); ('gone after', file): no answer to anything but `file`. Gone offline,
        the server drops every request unanswered, as no network would."""
        name = self.path.split("?", 1)[0].lstrip("/")
        how, file = getattr(self.server, "failing", None) or (None, None)
        if getattr(self.server, "offline", False) or (how == "gone after" and name != file):
            self.close_connection = True
            return True
        if name != file or how == "gone after":
            return False
        if how == "missing":
            self.send_error(404)
        elif how in ("dropped", "damaged"):
            with open(os.path.join(self.directory, name), "rb") as data:
                body = data.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if self.command == "GET":
                self.wfile.write(body[:len(body) // 2] if how == "dropped" else bytes(len(body)))
            self.close_connection = True
        return True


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
    difference = ImageChops.difference(web.convert("RGB"), reference.convert("RGB"))
    red, green, blue = difference.split()
    differs = ImageChops.lighter(red, ImageChops.lighter(green, blue)).point(lambda value: 255 if value else 0)
    return differs.histogram()[255], differs.getbbox()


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
        self.shots_on_screen = []
        self.smoothing = []
        self.references = self.server = self.site = None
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
            presents, started = tour.driver.execute_script(
                "return [Module.corvanelPage.presents, "
                "performance.getEntriesByName('corvanel-main').map((mark) => mark.startTime)];")
            figures["program started (ms from navigation)"] = started[0] if started else "?"
            figures["first title picture (ms from navigation)"] = presents[-1]
            tour.failure = fit_fault(tour) or ""
            if tour.failure:
                return
    tour.key(Keys.ENTER)
    if not tour.at_rest("play", True):
        return
    # The play screen, frame after frame: the program's work between its
    # waits (composing, presenting into the canvas) for each picture shown.
    # A still frame is not presented again, so the characters jump meanwhile
    # (Up held), which changes every frame.
    # The first second is left out: the browser compiles the busiest code
    # again, optimised, once it has run a while. Then the median of three
    # stretches, so that one busy moment of the machine does not decide.
    measure = ("const page = Module.corvanelPage;"
               "return [page.busyTotal, page.frameCount, performance.now(), page.putTotal];")
    tour.key(Keys.ARROW_UP, up=False)
    time.sleep(1)
    stretches = []
    for _ in range(3):
        busy, frames, started, put = tour.driver.execute_script(measure)
        time.sleep(2)
        busy_end, frames_end, ended, put_end = tour.driver.execute_script(measure)
        if frames_end > frames:
            stretches.append(((busy_end - busy) / (frames_end - frames), (put_end - put) / (frames_end - frames),
                              (frames_end - frames) * 1000 / (ended - started)))
    tour.key(Keys.ARROW_UP, down=False)
    if stretches:
        work, put, rate = sorted(stretches)[len(stretches) // 2]
        figures["play frame work, compose + present (ms, median of 3)"] = work
        figures["  of which the canvas's putImageData (ms)"] = put
        figures["play frames a second"] = rate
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
    # 32 ms ticks make about 31 a second; catching up would make hundreds. A
    # stopped game makes none; a busy machine may drop well below 31, so the
    # low bound only tells a game that went on from one that did not.
    if rate < 5:
        tour.failure = "%.0f frames a second after the tab came back: the game did not go on" % rate
        return False
    if rate > 45:
        tour.failure = "%.0f frames a second after the tab came back: a burst of catch-up ticks" % rate
        return False
    return tour.at_rest("play-after-hidden", False)


# The native build's play frame, measured as the page's: the characters jump
# all along (Up held) for a short and a long stretch of play on the virtual
# clock; the difference over the ticks between is one frame's work. The
# headless host presents to no window, so native is spared the present.
NATIVE_PLAY = """600 tap Return
2000 down Up
%d up Up
%d tap Escape
%d tap Down
%d tap Down
%d tap Return
"""
NATIVE_TICK_MS = 32


def native_frame_work(game, runs=3):
    """Milliseconds of work per play frame of the native game, (wall, processor): the least of `runs`."""
    def play(held_ms):
        end = 2000 + held_ms
        script = os.path.join(scratch("native"), "play.txt")
        with open(script, "w") as out:
            out.write(NATIVE_PLAY % (end, end + 1000, end + 1500, end + 2000, end + 2500))
        started = time.perf_counter()
        child = subprocess.Popen([game], cwd=os.path.dirname(game), stdout=subprocess.DEVNULL,
                                 env=dict(os.environ, CORVANEL_VIDEO="headless", CORVANEL_INPUT=script))
        _, status, usage = os.wait4(child.pid, 0)
        if status != 0:
            raise RuntimeError("the native play run ended with status %d" % status)
        return time.perf_counter() - started, usage.ru_utime + usage.ru_stime

    short_ms, long_ms = 1000, 61000
    walls, processors = [], []
    for _ in range(runs):
        (short_wall, short_cpu), (long_wall, long_cpu) = play(short_ms), play(long_ms)
        ticks = (long_ms - short_ms) / NATIVE_TICK_MS
        walls.append((long_wall - short_wall) * 1000 / ticks)
        processors.append((long_cpu - short_cpu) * 1000 / ticks)
    return min(walls), min(processors)


def first_visit_start(driver, site, runs=3):
    """The page's start as a player's first visit sees it, (program started, first picture) in ms
    from navigation, the median of `runs`: the browser already running (the tours' first load
    also pays for starting it), nothing of the page cached or kept offline."""
    server = serve(site)
    origin = "http://127.0.0.1:%d" % server.server_port
    starts, firsts = [], []
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        for _ in range(runs):
            driver.get("about:blank")
            driver.execute_cdp_cmd("Network.clearBrowserCache", {})
            driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "all"})
            driver.get(origin + "/corvanel.html")
            deadline = time.monotonic() + PICTURE_TIMEOUT
            seen = None
            while time.monotonic() < deadline and not seen:
                seen = driver.execute_script(
                    "const page = Module.corvanelPage, main = performance.getEntriesByName('corvanel-main');"
                    "return page && page.presents.length && main.length ? [main[0].startTime, page.presents[0]] : null;")
                time.sleep(POLL_EVERY)
            if seen:
                starts.append(seen[0])
                firsts.append(seen[1])
        driver.execute_cdp_cmd("Network.disable", {})
        driver.get("about:blank")
    finally:
        server.shutdown()
    median = lambda values: sorted(values)[len(values) // 2] if values else "?"
    return median(starts), median(firsts)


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


def cdp(driver, command, **params):
    return driver.execute_cdp_cmd(command, params)


def emulate(driver, width, height, ratio, touch=True):
    """A phone's screen: `width` x `height` CSS pixels at `ratio` device pixels each."""
    cdp(driver, "Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
        mobile=touch, screenOrientation={"type": "portraitPrimary" if height > width else "landscapePrimary",
                                         "angle": 0 if height > width else 90})
    cdp(driver, "Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)


def desktop(driver):
    cdp(driver, "Emulation.clearDeviceMetricsOverride")
    cdp(driver, "Emulation.setTouchEmulationEnabled", enabled=False, maxTouchPoints=1)


def settled(driver):
    """Waits for two frames: a changed page size reaches the page's resize handler before."""
    driver.execute_async_script("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")


CANVAS_BOX = """
const view = document.getElementById('corvanel');
const box = view.getBoundingClientRect();
return [box.left, box.top, box.width, box.height, window.devicePixelRatio, window.innerWidth, window.innerHeight,
        document.getElementById('corvanel-touch').checkVisibility(), view.width, view.height,
        view.classList.contains('whole')];"""
# What the picture leaves around it, in CSS pixels: on a touch screen the controls want three
# buttons of a thumb's width (40) with their gaps beside or below it, and below it the
# full-screen button's row; on a desktop the keys line is below it.
CONTROLS_ROOM = 3.4 * 40
FULL_SCREEN_ROW = 44
KEYS_LINE = 32
# A whole number of device pixels per game pixel is kept where it fills this share of the fit.
SHARP_SHARE = 0.85


def expected_fit(ratio, room_x, room_y, controls):
    """(fit, where): the largest device pixels per game pixel at which the picture fits what the
    controls leave, and where they are ('below' or 'beside' it on a touch screen, else 'desktop')."""
    device_x, device_y = round(room_x * ratio), round(room_y * ratio)
    fit_in = lambda x, y: max(0.0, min(x / 640, y / 480))
    if not controls:
        return fit_in(device_x, device_y - KEYS_LINE * ratio), "desktop"
    room = CONTROLS_ROOM * ratio
    below = fit_in(device_x, device_y - room - FULL_SCREEN_ROW * ratio)
    beside = fit_in(device_x - 2 * room, device_y)
    return (below, "below") if below >= beside else (beside, "beside")


def fit_fault(tour, figures=None, name=None):
    """Why the picture does not fit the page as it should (None when it does): whole in the page,
    at a whole number of device pixels per game pixel on whole device pixels where that fills
    SHARP_SHARE of the fit, else at the fit itself from a view enlarged by the next whole number;
    upright on a touch screen at the top, full width. Notes its share of the fit in `figures`."""
    (left, top, width, height, ratio, room_x, room_y, controls, view_x, view_y,
     crisp) = tour.driver.execute_script(CANVAS_BOX)
    fit, where = expected_fit(ratio, room_x, room_y, controls)
    whole = int(fit)
    sharp = whole >= 1 and whole >= SHARP_SHARE * fit
    scale = width * ratio / 640
    if figures is not None:
        figures["picture at %s: device px per game px, share of the fit" % name] = "%.3f, %.0f %%" % (
            scale, 100 * scale / fit if fit else 0)
    described = "the picture is %gx%g at (%g, %g) CSS pixels at %g device pixels each, in a page of %gx%g" % (
        width, height, left, top, ratio, room_x, room_y)
    if sharp:
        if abs(scale - whole) > 1e-3 or abs(height * ratio - 480 * whole) > 0.05:
            return described + ": %g device pixels per game pixel, not %d" % (scale, whole)
        if not crisp or (view_x, view_y) != (640, 480):
            return described + ": a %dx%d view, %s, not the picture itself pixelated" % (
                view_x, view_y, "pixelated" if crisp else "smoothed")
        # Chromium lays out in 64ths of a CSS pixel: a whole device pixel may come back a little off.
        if abs(left * ratio - round(left * ratio)) > 0.05 or abs(top * ratio - round(top * ratio)) > 0.05:
            return described + ": not on whole device pixels"
    else:
        if abs(width * ratio - int(640 * fit)) > 1.05 or abs(height * ratio - int(480 * fit)) > 1.05:
            return described + ": %g device pixels per game pixel, not the fit, %g" % (scale, fit)
        enlarged = max(1, math.ceil(fit))
        if crisp or (view_x, view_y) != (640 * enlarged, 480 * enlarged):
            return described + ": a %dx%d view, %s, not %dx%d smoothed" % (
                view_x, view_y, "pixelated" if crisp else "smoothed", 640 * enlarged, 480 * enlarged)
    if left < -1e-3 or top < -1e-3 or left + width > room_x + 1e-3 or top + height > room_y + 1e-3:
        return described + ": not whole in the page"
    width_bound = 640 * fit >= round(room_x * ratio) - 1
    if where == "below" and (abs(top) > 1e-3 or (not sharp and width_bound and width < room_x - 1 / ratio)):
        return described + ": upright, not at the top across the page"
    return None


def screen_picture(driver):
    data = cdp(driver, "Page.captureScreenshot", format="png")["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


# The screen against the headless capture scaled as the page scales it: exact at a whole scale;
# through a smoothed step (Chromium's filter and Pillow's bilinear differ a little), the mean
# difference of a channel at most SMOOTH_MEAN and at most SMOOTH_SHARE of the pixels off by more
# than SMOOTH_OFF. A picture one device pixel off, or a game pixel dropped or doubled, is about
# twice as far off as these.
SMOOTH_MEAN, SMOOTH_OFF, SMOOTH_SHARE = 1.0, 24, 0.008
VIEW_PNG = "return document.getElementById('corvanel').toDataURL('image/png');"


def on_screen_fault(tour, point, reference):
    """Why the screen does not show `reference` as the page scales it (None when it does): at a
    whole scale each game pixel a square of device pixels; otherwise the view canvas holds the
    picture enlarged by a whole number with nearest sampling, and the screen that brought to the
    picture's size with smooth sampling."""
    left, top, width, height, ratio, _, _, _, view_x, _, crisp = tour.driver.execute_script(CANVAS_BOX)
    shot = screen_picture(tour.driver)
    x, y = round(left * ratio), round(top * ratio)
    shown_x, shown_y = round(width * ratio), round(height * ratio)
    seen = shot.crop((x, y, x + shown_x, y + shown_y))
    tour.shots_on_screen.append((point, seen))
    if crisp:
        count, bounds = compare(seen, reference.resize((shown_x, shown_y), Image.NEAREST))
        if count:
            return "%s: the screen differs from the picture at %d device pixels each in %d pixels %s" % (
                point, round(width * ratio / 640), count, bounds)
        return None
    enlarged = reference.resize((view_x, view_x * 3 // 4), Image.NEAREST)
    view = Image.open(io.BytesIO(base64.b64decode(tour.driver.execute_script(VIEW_PNG).split(",", 1)[1])))
    count, bounds = compare(view, enlarged)
    if count:
        return "%s: the %dx%d view differs from the picture enlarged in %d pixels %s" % (
            point, view.size[0], view.size[1], count, bounds)
    difference = ImageChops.difference(seen, enlarged.resize((shown_x, shown_y), Image.BILINEAR)).convert("L")
    histogram = difference.histogram()
    mean = sum(value * pixels for value, pixels in enumerate(histogram)) / (shown_x * shown_y)
    off = sum(histogram[SMOOTH_OFF + 1:]) / (shown_x * shown_y)
    tour.smoothing.append("%s at %dx%d: mean %.2f, %.2f %% off by more than %d" % (
        point, shown_x, shown_y, mean, 100 * off, SMOOTH_OFF))
    if mean > SMOOTH_MEAN or off > SMOOTH_SHARE:
        return "%s: the screen at %dx%d differs from the picture scaled sharply: mean %.2f, %.2f %% off by more than %d" % (
            point, shown_x, shown_y, mean, 100 * off, SMOOTH_OFF)
    return None


def boxes_overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


TOUCH_LABELS = ("Left", "Right", "Up", "Down", "Enter", "Escape")


def controls_fault(tour):
    """Why the on-screen controls are not as a touch screen wants them (None when they are):
    each shown, whole in the page, clear of the picture and of each other, the full-screen
    button among them; sideways the arrows left of the picture and Enter and Escape right of it;
    the keys line hidden."""
    canvas, buttons, room_x, room_y, ratio, keys_shown = tour.driver.execute_script("""
        const box = (element) => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
        const buttons = {};
        for (const button of document.querySelectorAll('#corvanel-touch button, #corvanel-fullscreen'))
          buttons[button.getAttribute('aria-label')] = button.checkVisibility() ? box(button) : null;
        return [box(document.getElementById('corvanel')), buttons, window.innerWidth, window.innerHeight,
                window.devicePixelRatio, !!document.querySelector('#corvanel-keys') &&
                document.querySelector('#corvanel-keys').checkVisibility()];""")
    if sorted(buttons) != sorted(TOUCH_LABELS + ("Full screen",)):
        return "the on-screen controls are %s" % sorted(buttons)
    if keys_shown:
        return "the keys line shows beside the on-screen controls"
    for label, box in buttons.items():
        if not box:
            return "the %s control is hidden on a touch screen" % label
        if box[0] < 0 or box[1] < 0 or box[0] + box[2] > room_x or box[1] + box[3] > room_y:
            return "the %s control is not whole in the page: %s" % (label, box)
        if boxes_overlap(box, canvas):
            return "the %s control covers the picture: %s over %s" % (label, box, canvas)
        for other, other_box in buttons.items():
            if other < label and boxes_overlap(box, other_box):
                return "the %s and %s controls overlap" % (label, other)
    if expected_fit(ratio, room_x, room_y, True)[1] == "beside":
        for label in ("Left", "Right", "Up", "Down"):
            if buttons[label][0] + buttons[label][2] > canvas[0]:
                return "sideways, the %s control is not left of the picture" % label
        for label in ("Enter", "Escape"):
            if buttons[label][0] < canvas[0] + canvas[2]:
                return "sideways, the %s control is not right of the picture" % label
    return None


def keys_line_fault(tour):
    """Why a desktop's page does not show its keys once under the picture (None when it does):
    the keys line and the full-screen button shown below the picture, whole in the page, apart."""
    canvas, keys, text, full_screen, room_x, room_y, touch = tour.driver.execute_script("""
        const box = (element) => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
        const keys = document.getElementById('corvanel-keys'), fullScreen = document.getElementById('corvanel-fullscreen');
        return [box(document.getElementById('corvanel')), keys && keys.checkVisibility() ? box(keys) : null,
                keys ? keys.textContent : '',
                fullScreen.checkVisibility() ? box(fullScreen) : null, window.innerWidth, window.innerHeight,
                document.getElementById('corvanel-touch').checkVisibility()];""")
    if touch:
        return "the on-screen controls show on a desktop"
    if not keys or not full_screen:
        return "the keys line or the full-screen button is hidden on a desktop: %s, %s" % (keys, full_screen)
    if not all(word in text for word in ("rrows", "Enter", "Escape")):
        return "the keys line says %r" % text
    for name, box in (("keys line", keys), ("full-screen button", full_screen)):
        if box[0] < 0 or box[1] < canvas[1] + canvas[3] - 0.5 or box[0] + box[2] > room_x or box[1] + box[3] > room_y + 0.5:
            return "the %s is not below the picture, whole in the page: %s under %s" % (name, box, canvas)
    if boxes_overlap(keys, full_screen):
        return "the keys line runs under the full-screen button"
    return None


# Every control a picture of its own, drawn: no glyph of a font (which a device may lack).
CONTROLS = "#corvanel-touch button, #corvanel-fullscreen"


def drawn_controls_fault(tour):
    """Why a control is not drawn by the page itself (None when each is): an SVG picture and no
    text, so that no font is asked for a glyph (the DevTools' fonts for the node are none), with
    its drawing on the screen, inside the button's box, in the button's colour."""
    driver = tour.driver
    cdp(driver, "DOM.enable")
    cdp(driver, "CSS.enable")
    try:
        root = cdp(driver, "DOM.getDocument")["root"]["nodeId"]
        nodes = cdp(driver, "DOM.querySelectorAll", nodeId=root, selector=CONTROLS)["nodeIds"]
        fonts = [cdp(driver, "CSS.getPlatformFontsForNode", nodeId=node)["fonts"] for node in nodes]
    finally:
        cdp(driver, "CSS.disable")
        cdp(driver, "DOM.disable")
    controls = driver.execute_script("""
        return Array.from(document.querySelectorAll(arguments[0]), (button) => {
          const r = button.getBoundingClientRect();
          return [button.getAttribute('aria-label'), button.textContent.trim(), button.querySelectorAll('svg path').length,
                  [r.left, r.top, r.width, r.height]];
        });""", CONTROLS)
    shot = screen_picture(driver)
    ratio = driver.execute_script("return window.devicePixelRatio;")
    for (label, text, paths, box), used in zip(controls, fonts):
        if text or used or not paths:
            return "the %s control is %r in %s with %d drawn paths" % (
                label, text, [font["familyName"] for font in used], paths)
        # The inner half of the button: its drawing, away from the border.
        inner = shot.crop((round((box[0] + box[2] / 4) * ratio), round((box[1] + box[3] / 4) * ratio),
                           round((box[0] + 3 * box[2] / 4) * ratio), round((box[1] + 3 * box[3] / 4) * ratio)))
        bright = sum(inner.convert("L").point(lambda value: 255 if value > 100 else 0).histogram()[255:])
        if bright < inner.size[0] * inner.size[1] // 20:
            return "the %s control shows no drawing on the screen (%d bright pixels of %d)" % (
                label, bright, inner.size[0] * inner.size[1])
    return None


class Fingers:
    """Touches on the page's controls through the DevTools protocol, any number at once."""

    def __init__(self, driver):
        self.driver = driver
        self.down = {}
        self.next_id = 1

    def press(self, label):
        x, y = self.driver.execute_script("""
            const r = document.querySelector('#corvanel-touch [aria-label="' + arguments[0] + '"]').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];""", label)
        finger = self.next_id
        self.next_id += 1
        self.down[finger] = (x, y)
        self.send("touchStart")
        return finger

    def lift(self, finger):
        # The protocol's touchEnd lifts the fingers it lists; the others stay down.
        self.send("touchEnd", {finger: self.down.pop(finger)})

    def cancel(self):
        self.down.clear()
        self.send("touchCancel", {})

    def tap(self, label):
        self.lift(self.press(label))

    def send(self, kind, points=None):
        points = self.down if points is None else points
        cdp(self.driver, "Input.dispatchTouchEvent", type=kind,
            touchPoints=[{"x": x, "y": y, "id": finger} for finger, (x, y) in points.items()])


# Records the events the program takes from the page, as [kind, key]; kinds as names.
RECORD_EVENTS = """
const page = Module.corvanelPage;
const names = {};
names[page.eventKinds.keyDown] = 'down'; names[page.eventKinds.keyUp] = 'up'; names[page.eventKinds.focusLost] = 'lost';
window.tourEvents = [];
const take = page.take;
page.take = () => { const event = take(); if (event) window.tourEvents.push([names[event[0]], event[1]]); return event; };"""
VK_RIGHT, VK_UP = 0x27, 0x26


def fits_and_shows(tour, point, references, figures=None, name=None):
    """The picture fits and the screen shows the headless capture of `point` at the fitted scale."""
    tour.failure = fit_fault(tour, figures, name) or ""
    if not tour.failure and references:
        tour.failure = on_screen_fault(tour, point, Image.open(os.path.join(references, point + ".png"))) or ""
    return not tour.failure


def touch_tour(tour, figures):
    """A phone upright, then sideways mid-play: the whole tour on the on-screen controls."""
    references, fingers, driver = tour.references, Fingers(tour.driver), tour.driver
    if not tour.at_rest("title-0", False):
        return
    tour.failure = controls_fault(tour) or drawn_controls_fault(tour) or ""
    if tour.failure or not fits_and_shows(tour, "title-0", references, figures, "390x844 at 3, upright"):
        return
    # Phones and tablets at other sizes and ratios, re-fitted at once, without a reload.
    for width, height, ratio in ((844, 390, 3), (390, 844, 1), (844, 390, 1), (1024, 768, 2), (360, 740, 2.75),
                                 (768, 1024, 2), (390, 844, 3)):
        emulate(driver, width, height, ratio)
        settled(driver)
        fault = fit_fault(tour) or controls_fault(tour)
        if fault:
            tour.failure = "%dx%d at %g: %s" % (width, height, ratio, fault)
            return
    steps = [("Down", "title-1"), ("Up", "title-0-again"), ("Enter", "play")]
    for label, point in steps:
        fingers.tap(label)
        if not tour.at_rest(point, True):
            return
    # Turned sideways while playing: the picture re-fits at once, whole and sharp.
    emulate(driver, 844, 390, 3)
    settled(driver)
    tour.failure = controls_fault(tour) or ""
    if tour.failure or not fits_and_shows(tour, "play", references, figures, "844x390 at 3, sideways"):
        return
    driver.execute_script(RECORD_EVENTS)
    # Walking and jumping together: two fingers, Right held and Up pressed meanwhile.
    right = fingers.press("Right")
    if not tour.changes():
        tour.failure = "touching Right did not move the characters"
        return
    up = fingers.press("Up")
    time.sleep(JUMP_HOLD)
    fingers.lift(up)
    time.sleep(0.2)
    fingers.lift(right)
    time.sleep(JUMP_LASTS)
    events = [event for event in driver.execute_script("return window.tourEvents;") if event[0] != "lost"]
    if events != [["down", VK_RIGHT], ["down", VK_UP], ["up", VK_UP], ["up", VK_RIGHT]]:
        tour.failure = "walking and jumping by touch gave the program %s" % events
        return
    tour.at_rest("walked-and-jumped", False, keep=False)
    # A cancelled touch lets go of its key: the characters stop.
    fingers.press("Right")
    if not tour.changes():
        tour.failure = "touching Right again did not move the characters"
        return
    fingers.cancel()
    time.sleep(0.1)
    if not tour.at_rest("walk-cancelled", False, keep=False):
        tour.failure = "the characters kept walking after the touch was cancelled"
        return
    steps = [("Escape", "title-after-play"), ("Down", "title-1-again"), ("Enter", "highscore"),
             ("Escape", "title-after-highscore"), ("Down", "title-1-once-more"), ("Down", "title-2")]
    for label, point in steps:
        fingers.tap(label)
        if not tour.at_rest(point, True):
            return
    fingers.tap("Enter")
    status = tour.exit_status(PICTURE_TIMEOUT)
    if status != 0:
        tour.failure = "the exit item ended the program with status %s" % status


# A controller of the standard mapping, through the page's stand-in for navigator.getGamepads.
PLUG_PAD = """
window.tourPad = {index: 0, id: 'tour pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
window.tourPads = [window.tourPad];
Module.corvanelPage.useGamepads(() => window.tourPads);"""
PAD_A, PAD_B, PAD_BACK, PAD_START, PAD_UP, PAD_DOWN = 0, 1, 8, 9, 12, 13
PAD_POLLED = 0.1


def pad_button(driver, button, pressed):
    driver.execute_script("window.tourPad.buttons[arguments[0]].pressed = arguments[1];", button, pressed)
    time.sleep(PAD_POLLED)


def pad_stick(driver, x, y):
    driver.execute_script("window.tourPad.axes[0] = arguments[0]; window.tourPad.axes[1] = arguments[1];", x, y)
    time.sleep(PAD_POLLED)


def gamepad_tour(tour, figures):
    """The tour on a controller: buttons, the stick, a button held, and the controller unplugged
    while it holds the stick (the characters stop) and plugged in again."""
    driver = tour.driver
    if not tour.at_rest("title-0", False):
        return
    hidden = driver.execute_script("return !document.getElementById('corvanel-touch').checkVisibility();")
    if not hidden:
        tour.failure = "the on-screen controls show on a desktop"
        return
    driver.execute_script(PLUG_PAD)
    press = lambda button: (pad_button(driver, button, True), pad_button(driver, button, False))
    press(PAD_DOWN)
    if not tour.at_rest("title-1", True):
        return
    pad_stick(driver, 0, -1)
    pad_stick(driver, 0.1, -0.1)
    if not tour.at_rest("title-0-again", True):
        return
    press(PAD_A)
    if not tour.at_rest("play", True):
        return
    pad_button(driver, PAD_UP, True)
    time.sleep(JUMP_HOLD - PAD_POLLED)
    pad_button(driver, PAD_UP, False)
    time.sleep(JUMP_LASTS)
    if not tour.at_rest("play-landed", False):
        return
    pad_stick(driver, 1, 0)
    if not tour.changes():
        tour.failure = "the stick held right did not move the characters"
        return
    driver.execute_script("window.tourPads = [];")
    time.sleep(PAD_POLLED)
    if not tour.at_rest("unplugged", False, keep=False):
        tour.failure = "the characters kept walking after the controller was unplugged"
        return
    pad_stick(driver, 0, 0)
    driver.execute_script("window.tourPads = [window.tourPad];")
    steps = [(PAD_B, "title-after-play"), (PAD_DOWN, "title-1-again"), (PAD_START, "highscore"),
             (PAD_BACK, "title-after-highscore"), (PAD_DOWN, "title-1-once-more"), (PAD_DOWN, "title-2")]
    for button, point in steps:
        press(button)
        if not tour.at_rest(point, True):
            return
    press(PAD_START)
    status = tour.exit_status(PICTURE_TIMEOUT)
    if status != 0:
        tour.failure = "the exit item ended the program with status %s" % status


def full_screen_tour(tour, figures):
    """The page's full-screen button, then F11 and Alt+Enter: the page fills the screen, the
    picture whole at its fit; the keys leave it and come back."""
    driver = tour.driver
    if not tour.at_rest("title-0", False):
        return
    before = driver.execute_script("return [window.innerWidth, window.innerHeight];")
    driver.find_element(By.ID, "corvanel-fullscreen").click()
    deadline = time.monotonic() + PICTURE_TIMEOUT
    while time.monotonic() < deadline and not driver.execute_script("return !!document.fullscreenElement;"):
        time.sleep(POLL_EVERY)
    time.sleep(0.3)
    state = driver.execute_script("return [!!document.fullscreenElement, window.innerWidth, window.innerHeight, "
                                  "screen.width, screen.height];")
    figures["full screen: page before, page and screen after (CSS pixels)"] = "%s, %s" % (before, state[1:])
    # Headless Chromium's full-screen window keeps a strip of the screen for itself.
    if not state[0] or state[1] != state[3] or state[1:3] == before:
        tour.failure = "the full-screen button did not fill the screen: %s" % state
        return
    if not fits_and_shows(tour, "title-0", tour.references):
        return
    tour.key(Keys.ARROW_DOWN)
    if not tour.at_rest("title-1", True):
        return

    def full_screen_after(keys, wanted):
        actions = ActionChains(driver)
        for key in keys:
            actions.key_down(key)
        for key in reversed(keys):
            actions.key_up(key)
        actions.perform()
        deadline = time.monotonic() + PICTURE_TIMEOUT
        while time.monotonic() < deadline:
            if driver.execute_script("return !!document.fullscreenElement;") == wanted:
                return True
            time.sleep(POLL_EVERY)
        return False

    if not full_screen_after([Keys.F11], False):
        tour.failure = "F11 did not leave full screen"
        return
    if not full_screen_after([Keys.ALT, Keys.ENTER], True):
        tour.failure = "Alt+Enter did not switch to full screen"
        return
    time.sleep(0.3)
    if not fits_and_shows(tour, "title-1", tour.references):
        return
    if not full_screen_after([Keys.F11], False):
        tour.failure = "F11 did not leave full screen the second time"


def offline_tour(tour, figures):
    """The page kept by its service worker: with the server gone and the network off, a reload
    still plays; back online, a changed build shows on the visit after the one that found it."""
    driver = tour.driver
    if not tour.at_rest("title-0", False):
        return
    ready = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.serviceWorker.ready.then(() => caches.keys()).then(done, (error) => done(String(error)));""")
    if not ready or not isinstance(ready, list):
        tour.failure = "no service worker took the page: %s" % ready
        return
    tour.server.offline = True
    cdp(driver, "Network.enable")
    cdp(driver, "Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    try:
        driver.refresh()
        tour.last_at_rest = None
        if not tour.at_rest("title-0", True):
            tour.failure = "offline: " + tour.failure
            return
        tour.key(Keys.ARROW_DOWN)
        if not tour.at_rest("title-1", True):
            return
    finally:
        cdp(driver, "Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
            uploadThroughput=-1)
        tour.server.offline = False
    # A new build: another page, another worker.
    changed_build(tour.site)
    second_build = "document.querySelector('meta[name=corvanel-tour]') !== null"
    # The copy is named by the worker's scope and the build's hash.
    with open(os.path.join(tour.site, "service_worker.js")) as worker:
        expected = ["corvanel http://127.0.0.1:%d/ %s" % (tour.server.server_port, line.split("'")[1])
                    for line in worker if line.startswith("const CACHE")]
    driver.refresh()
    taken = driver.execute_async_script("""
        const [expected, done] = arguments;
        const deadline = performance.now() + 15000;
        const poll = () => Promise.all([navigator.serviceWorker.getRegistration(), caches.keys()]).then(([registration, names]) => {
          const active = registration && registration.active && registration.active.state === 'activated';
          if ((active && names.length === 1 && names[0] === expected) || performance.now() > deadline) done(names);
          else setTimeout(poll, 50);
        });
        poll();""", expected[0])
    if taken != expected:
        tour.failure = "the changed build's worker did not take over: caches %s, not %s" % (taken, expected)
        return
    driver.refresh()
    tour.last_at_rest = None
    if not driver.execute_script("return " + second_build):
        tour.failure = "the next visit after a changed build still shows the old page"
        return
    tour.at_rest("title-0", True)


def desktop_tour(tour, figures):
    """Desktop windows of several sizes and ratios, re-fitted without a reload: the picture at its
    fit with the keys line and the full-screen button under it; the keys still reach the game."""
    driver = tour.driver
    if not tour.at_rest("title-0", False):
        return
    try:
        # The page of a 1280x800 window, of full HD, of a laptop at 1.25 and 2, of a small window.
        for width, height, ratio, name in ((1280, 657, 1, "1280x800 window"), (1920, 1080, 1, "1920x1080 screen"),
                                           (1366, 625, 1, "1366x768 window"), (1536, 742, 1.25, "1920x1080 at 1.25"),
                                           (1440, 789, 2, "2880x1800 at 2"), (500, 400, 1, "500x400 window")):
            emulate(driver, width, height, ratio, touch=False)
            settled(driver)
            if not fits_and_shows(tour, "title-0", tour.references, figures, name):
                tour.failure = "%s: %s" % (name, tour.failure)
                return
            tour.failure = keys_line_fault(tour) or ""
            if tour.failure:
                tour.failure = "%s: %s" % (name, tour.failure)
                return
        emulate(driver, 1280, 657, 1, touch=False)
        settled(driver)
        tour.key(Keys.ARROW_DOWN)
        if tour.at_rest("title-1", True):
            fits_and_shows(tour, "title-1", tour.references)
    finally:
        desktop(driver)


# Each way a load can fail, what the server does, and what the page must say.
LOAD_FAILURES = (
    ("the bitmaps' package missing", ("missing", "corvanel.data"), "missing from this site (corvanel.data)"),
    ("the connection dropped during the package", ("dropped", "corvanel.data"), "the connection dropped"),
    ("the program's script missing", ("missing", "corvanel.js"), "missing from this site (corvanel.js)"),
    ("the program missing", ("missing", "corvanel.wasm"), "missing from this site (corvanel.wasm)"),
    ("the program damaged", ("damaged", "corvanel.wasm"), "this browser could not start it"),
    ("the network gone after the page", ("gone after", "corvanel.html"), "the connection dropped"),
)
FAILURE_BOX = """
const box = document.getElementById('corvanel-failure');
return box && box.checkVisibility() ? [box.querySelector('p').textContent, !!box.querySelector('button')] : null;"""


def load_failures_tour(tour, figures):
    """Every way the load can fail shows its line on the page, with a button; once the server
    serves again, the button plays the game."""
    driver = tour.driver
    for what, failing, said in LOAD_FAILURES:
        server = serve(tour.site)
        try:
            server.failing = failing
            driver.get("http://127.0.0.1:%d/corvanel.html" % server.server_port)
            deadline = time.monotonic() + PICTURE_TIMEOUT
            shown = None
            while time.monotonic() < deadline and not shown:
                shown = driver.execute_script(FAILURE_BOX)
                time.sleep(POLL_EVERY)
            figures["load failure: " + what] = shown[0] if shown else "(nothing)"
            if not shown or said not in shown[0] or not shown[1]:
                tour.failure = "%s: the page shows %s, not a line with %r and a button" % (what, shown, said)
                return
            server.failing = None
            driver.find_element(By.CSS_SELECTOR, "#corvanel-failure button").click()
            tour.last_at_rest = None
            if not tour.at_rest("title-0", True):
                tour.failure = "%s, then tried again: %s" % (what, tour.failure)
                return
            if driver.execute_script(FAILURE_BOX):
                tour.failure = "%s, then tried again: the failure still shows" % what
                return
            # The browser's own reports of the failure are expected; any other error is not.
            kept = len(tour.errors)
            tour.drain_log()
            tour.errors[kept:] = [error for error in tour.errors[kept:]
                                  if failing[1] not in error and "Failed to load resource" not in error]
        finally:
            server.shutdown()


def two_builds_tour(tour, figures):
    """Two builds under two folders of one site, each visited once: both play offline after."""
    driver = tour.driver
    port = tour.server.server_port

    def visit(folder):
        driver.get("http://127.0.0.1:%d/%s/corvanel.html" % (port, folder))
        tour.last_at_rest = None
        if not tour.at_rest("title-0", True):
            tour.failure = "/%s/: %s" % (folder, tour.failure)
            return None
        return driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready.then(() => caches.keys()).then(done, (error) => done(String(error)));""")

    visit("a")
    kept = visit("b") if not tour.failure else None
    if tour.failure:
        return
    if not isinstance(kept, list) or len(kept) != 2:
        tour.failure = "after visiting both builds the site keeps %s, not a copy of each" % kept
        return
    tour.server.offline = True
    cdp(driver, "Network.enable")
    cdp(driver, "Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    try:
        for folder, second in (("a", False), ("b", True)):
            if not visit(folder):
                tour.failure = "offline: " + tour.failure
                return
            if driver.execute_script("return document.querySelector('meta[name=corvanel-tour]') !== null;") != second:
                tour.failure = "offline, /%s/ shows the other build" % folder
                return
    finally:
        cdp(driver, "Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
            uploadThroughput=-1)
        tour.server.offline = False


def changed_build(site):
    """Makes the page in `site` another build: the page marked, its worker written again."""
    with open(os.path.join(site, "corvanel.html")) as page:
        html = page.read()
    with open(os.path.join(site, "corvanel.html"), "w") as page:
        page.write(html.replace("<head>", '<head>\n<meta name="corvanel-tour" content="second build">', 1))
    subprocess.run(["cmake", "-DSITE=" + site, "-DTEMPLATE=" + os.path.join(WEB_SOURCES, "service_worker.js"),
                    "-P", os.path.join(WEB_SOURCES, "site_files.cmake")], check=True, capture_output=True)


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
    for point, picture in tour.shots_on_screen:
        picture.save(os.path.join(shots, "%s-screen-%s.png" % (name, point)))
    for smoothed in tour.smoothing:
        table.append("%-10s smoothed on the screen: %s" % (name, smoothed))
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

    # The offline tour changes its copy of the page.
    offline_site = scratch("offline")
    shutil.copytree(ARGS.site, offline_site, dirs_exist_ok=True)

    # Two builds of the page under two folders of one site.
    two_builds = scratch("two-builds")
    shutil.copytree(ARGS.site, os.path.join(two_builds, "a"))
    shutil.copytree(ARGS.site, os.path.join(two_builds, "b"))
    changed_build(os.path.join(two_builds, "b"))

    phone = lambda driver: emulate(driver, 390, 844, 3)
    page = "corvanel.html"
    driver = open_browser()
    try:
        for name, directory, address, device, tour_function, reference_dir in (
                ("tour", ARGS.site, page, None, full_tour, references),
                ("missing", damaged_site, page, None, missing_bitmap_tour, damaged_references),
                ("box", ARGS.site, page + "?fail=" + FAILED_DEVICE, None, message_box_tour, references),
                ("touch", ARGS.site, page, phone, touch_tour, references),
                ("desktop", ARGS.site, page, None, desktop_tour, references),
                ("pad", ARGS.site, page, None, gamepad_tour, references),
                ("full", ARGS.site, page, None, full_screen_tour, references),
                ("failures", ARGS.site, page, None, load_failures_tour, references),
                ("offline", offline_site, page, None, offline_tour, references),
                ("two-builds", two_builds, "a/" + page, None, two_builds_tour, references)):
            if ARGS.only and name not in ARGS.only.split(","):
                continue
            server = serve(directory)
            try:
                if device:
                    device(driver)
                tour = PageTour(driver, "http://127.0.0.1:%d/%s" % (server.server_port, address))
                tour.references, tour.server, tour.site = reference_dir, server, directory
                tour_function(tour, figures)
                tour.drain_log()
            finally:
                server.shutdown()
                if device:
                    desktop(driver)
            failures += check(name, tour, reference_dir, ARGS.shots, table)
            if name == "box":
                table.append("%-10s message box %s, then status %s" % (name, tour.message_box, tour.status))
                if tour.message_box and (tour.message_box[0], tour.message_box[1]) != expected_box:
                    failures.append("box: the page showed %s, the headless build %s" % (tour.message_box, expected_box))
                if tour.status is not None and tour.status & 0xFF != failed.returncode:
                    failures.append("box: status %s in the page, %d headless" % (tour.status, failed.returncode))
            with open(os.path.join(ARGS.shots, name + "-console.txt"), "w") as log:
                log.write("\n".join(tour.logs) + "\n")
        if not ARGS.only:
            started, first = first_visit_start(driver, ARGS.site)
            figures["first visit, browser running: program started (ms, median of 3)"] = started
            figures["first visit, browser running: first picture (ms, median of 3)"] = first
    finally:
        driver.quit()

    # Side by side with the page's, in the same run on the same machine.
    if ARGS.native and not ARGS.only:
        wall, processor = native_frame_work(os.path.abspath(ARGS.native))
        figures["native play frame work, wall (ms)"] = wall
        figures["native play frame work, processor (ms)"] = processor
        page = figures.get("play frame work, compose + present (ms, median of 3)")
        if page and wall > 0:
            figures["page to native frame work (wall)"] = "%.1f x" % (page / wall)
    figures["gzip size of the page's files (bytes)"] = sum(
        value for name, value in figures.items() if name.startswith("gzip size of corvanel"))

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
    parser.add_argument("--native", help="the native release game, whose play frame is measured beside the page's")
    parser.add_argument("--only", help="the tours to run, by name, comma-separated (all by default)")
    ARGS = parser.parse_args()
    ARGS.game = os.path.abspath(ARGS.game)
    ARGS.site = os.path.abspath(ARGS.site)
    try:
        status = main()
    finally:
        for folder in SCRATCH:
            shutil.rmtree(folder, ignore_errors=True)
    sys.exit(status)
