"""The devices: a phone's touch screen upright and sideways (the tour on the on-screen
controls, two fingers at once), a game controller through the page's test hook, desktop
windows of several sizes, and full screen by the page's button, F11 and Alt+Enter."""

import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_session import JUMP_HOLD, JUMP_LASTS, PICTURE_TIMEOUT, POLL_EVERY, cdp, desktop, emulate, settled
from tours.layout import controls_fault, drawn_controls_fault, fit_fault, fits_and_shows, keys_line_fault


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



def touch_tour(tour, notes):
    """A phone upright, then sideways mid-play: the whole tour on the on-screen controls."""
    references, fingers, driver = tour.references, Fingers(tour.driver), tour.driver
    if not tour.at_rest("title-0", False):
        return
    tour.failure = controls_fault(tour) or drawn_controls_fault(tour) or ""
    if tour.failure or not fits_and_shows(tour, "title-0", references, notes, "390x844 at 3, upright"):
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
    if tour.failure or not fits_and_shows(tour, "play", references, notes, "844x390 at 3, sideways"):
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


def gamepad_tour(tour, notes):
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


def full_screen_tour(tour, notes):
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
    notes["full screen: page before, page and screen after (CSS pixels)"] = "%s, %s" % (before, state[1:])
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



def desktop_tour(tour, notes):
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
            if not fits_and_shows(tour, "title-0", tour.references, notes, name):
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

