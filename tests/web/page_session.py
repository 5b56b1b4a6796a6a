"""The page under test, shared by the web tour and the page's bench.

The site served on localhost (a server that can also fail in the ways a
network does), Debian's Chromium over WebDriver in a fresh profile, one load
of the page driven by keys with its picture read once at rest, and the
DevTools' device emulation.
"""

import base64
import functools
import http.server
import io
import os
import shutil
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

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


SCRATCH = []


def scratch(name):
    """A fresh folder, removed by remove_scratch at the end of the run."""
    SCRATCH.append(tempfile.mkdtemp(prefix="corvanel-web-%s-" % name))
    return SCRATCH[-1]


def remove_scratch():
    while SCRATCH:
        shutil.rmtree(SCRATCH.pop(), ignore_errors=True)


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
    """Serves `directory` on a free port of localhost, on a thread of its own; shutdown() ends it."""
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



def switch_tabs(driver, seconds):
    """Another tab in front for a while, then the game's again."""
    game_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    time.sleep(seconds)
    driver.close()
    driver.switch_to.window(game_tab)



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
