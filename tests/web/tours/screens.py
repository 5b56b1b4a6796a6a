"""The screens on the keyboard: the whole tour, a bitmap missing from the package, and the
program's message box when DirectDraw cannot start."""

import time

from selenium.webdriver.common.keys import Keys

from page_session import JUMP_HOLD, JUMP_LASTS, PICTURE_TIMEOUT, POLL_EVERY, STILL_FOR, switch_tabs
from tours.layout import fit_fault

# Long enough for Up held to make the characters jump more than once.
HELD_JUMPS = 1.0


def full_tour(tour, notes):
    """The screens on the keyboard: the title's menu, play (a jump held, the tab hidden, a jump,
    a walk cut short by the focus lost), the high scores, and the exit item ending with status 0."""
    steps = [(None, "title-0"), (Keys.ARROW_DOWN, "title-1"), (Keys.ARROW_UP, "title-0-again")]
    for key, point in steps:
        if key:
            tour.key(key)
        if not tour.at_rest(point, key is not None):
            return
        if point == "title-0":
            tour.failure = fit_fault(tour) or ""
            if tour.failure:
                return
    tour.key(Keys.ENTER)
    if not tour.at_rest("play", True):
        return
    # Up held through several jumps: the characters jump again and again, and land once it goes up.
    tour.key(Keys.ARROW_UP, up=False)
    time.sleep(HELD_JUMPS)
    tour.key(Keys.ARROW_UP, down=False)
    time.sleep(JUMP_LASTS)
    if not tour.at_rest("jumps-landed", False, keep=False):
        return

    if not hidden_tab(tour, notes):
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



def hidden_tab(tour, notes):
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
    notes["frames a second just after the tab is shown again"] = rate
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



def missing_bitmap_tour(tour, notes):
    if not tour.at_rest("start", False):
        return
    tour.key(Keys.ENTER)
    tour.at_rest("after-enter", True)


FAILED_DEVICE = "DirectDrawCreate:1"


def message_box_tour(tour, notes):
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

