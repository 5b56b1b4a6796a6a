#!/usr/bin/python3
"""The page's figures: its start, its play frame beside the native game's, its sizes.

Serves the web build on localhost and opens it in Debian's Chromium
(headless, over WebDriver), as the web tour does, and prints:
- the time from navigation to the program's start and to its first title
  picture, in a browser just started (the first load also pays for starting
  it) and on a first visit with the browser running, nothing of the page
  cached or kept offline: the median of --runs each;
- the work of a play frame, compose + present (the median of three
  stretches) and the canvas's share of it, and the frames a second;
- beside it, with --native, the native game's play frame on the virtual
  clock (the least of --runs), and the ratio;
- the compressed (gzip -9) size of each of the page's files and their sum.
Builds nothing: give it the web build's site and an optimised native game.

usage: page_bench.py --site build/web/site [--native build/release/run/corvanel] [--runs 3]
"""

import argparse
import gzip
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))

from selenium.webdriver.common.keys import Keys  # noqa: E402

from page_session import (PICTURE_TIMEOUT, POLL_EVERY, PageTour, open_browser, remove_scratch,  # noqa: E402
                          scratch, serve)

PAGE_FILES = ("corvanel.wasm", "corvanel.js", "corvanel.data", "corvanel-data.js", "corvanel.html")
STARTED = ("const page = Module.corvanelPage, main = performance.getEntriesByName('corvanel-main');"
           "return page && page.presents.length && main.length ? [main[0].startTime, page.presents[0]] : null;")


def median(values):
    return sorted(values)[len(values) // 2] if values else "?"


def page_started(driver):
    """(program started, first picture) in ms from navigation, once the page has shown a picture."""
    deadline = time.monotonic() + PICTURE_TIMEOUT
    while time.monotonic() < deadline:
        seen = driver.execute_script(STARTED)
        if seen:
            return seen
        time.sleep(POLL_EVERY)
    raise RuntimeError("the page showed no picture in %g s" % PICTURE_TIMEOUT)


def fresh_browser_start(site, runs):
    """The page's start in a browser just started, each time with a profile of its own:
    (program started, first title picture) in ms from navigation, the title's picture the
    last presented before it came to rest, the median of `runs`."""
    starts, firsts = [], []
    for _ in range(runs):
        server = serve(site)
        driver = open_browser()
        try:
            tour = PageTour(driver, "http://127.0.0.1:%d/corvanel.html" % server.server_port)
            if not tour.at_rest("title-0", False, keep=False):
                raise RuntimeError(tour.failure)
            presents, started = driver.execute_script(
                "return [Module.corvanelPage.presents, "
                "performance.getEntriesByName('corvanel-main').map((mark) => mark.startTime)];")
            if started:
                starts.append(started[0])
            firsts.append(presents[-1])
        finally:
            driver.quit()
            server.shutdown()
    return median(starts), median(firsts)


def play_frame_work(driver, site):
    """(work, putImageData, frames a second) of a play frame: the median of three stretches."""
    server = serve(site)
    try:
        tour = PageTour(driver, "http://127.0.0.1:%d/corvanel.html" % server.server_port)
        if not tour.at_rest("title-0", False, keep=False):
            raise RuntimeError(tour.failure)
        tour.key(Keys.ENTER)
        if not tour.at_rest("play", True, keep=False):
            raise RuntimeError(tour.failure)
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
            busy, frames, started, put = driver.execute_script(measure)
            time.sleep(2)
            busy_end, frames_end, ended, put_end = driver.execute_script(measure)
            if frames_end > frames:
                stretches.append(((busy_end - busy) / (frames_end - frames), (put_end - put) / (frames_end - frames),
                                  (frames_end - frames) * 1000 / (ended - started)))
        tour.key(Keys.ARROW_UP, down=False)
        if not stretches:
            raise RuntimeError("the play screen presented no frame with Up held")
        return sorted(stretches)[len(stretches) // 2]
    finally:
        server.shutdown()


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


def native_frame_work(game, runs):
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


def first_visit_start(driver, site, runs):
    """The page's start as a player's first visit sees it, (program started, first picture) in ms
    from navigation, the median of `runs`: the browser already running, nothing of the page
    cached or kept offline."""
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
            started, first = page_started(driver)
            starts.append(started)
            firsts.append(first)
        driver.execute_cdp_cmd("Network.disable", {})
        driver.get("about:blank")
    finally:
        server.shutdown()
    return median(starts), median(firsts)


def print_figures(figures):
    for name, value in figures.items():
        print("%-44s %s" % (name, "%.2f" % value if isinstance(value, float) else value), flush=True)


def main(args):
    figures = {}
    for name in PAGE_FILES:
        with open(os.path.join(args.site, name), "rb") as data:
            figures["gzip size of %s (bytes)" % name] = len(gzip.compress(data.read(), 9))
    figures["gzip size of the page's files (bytes)"] = sum(figures.values())
    print_figures(figures)

    started, first = fresh_browser_start(args.site, args.runs)
    figures = {"fresh browser: program started (ms, median of %d)" % args.runs: started,
               "fresh browser: first title picture (ms, median of %d)" % args.runs: first}
    driver = open_browser()
    try:
        started, first = first_visit_start(driver, args.site, args.runs)
        figures["first visit, browser running: program started (ms, median of %d)" % args.runs] = started
        figures["first visit, browser running: first picture (ms, median of %d)" % args.runs] = first
        work, put, rate = play_frame_work(driver, args.site)
    finally:
        driver.quit()
    figures["play frame work, compose + present (ms, median of 3)"] = work
    figures["  of which the canvas's putImageData (ms)"] = put
    figures["play frames a second"] = rate
    print_figures(figures)

    # Side by side with the page's, in the same run on the same machine.
    if args.native:
        wall, processor = native_frame_work(args.native, args.runs)
        print_figures({"native play frame work, wall (ms, least of %d)" % args.runs: wall,
                       "native play frame work, processor (ms)": processor,
                       "page to native frame work (wall)": "%.1f x" % (work / wall) if wall > 0 else "?"})
    return 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the web build's folder (build/web/site)")
    parser.add_argument("--native", help="an optimised native game, whose play frame is measured beside the page's")
    parser.add_argument("--runs", type=int, default=3, help="runs of each start-up and native figure (3)")
    ARGS = parser.parse_args()
    ARGS.site = os.path.abspath(ARGS.site)
    ARGS.native = ARGS.native and os.path.abspath(ARGS.native)
    if ARGS.runs < 1:
        parser.error("--runs must be at least 1")
    try:
        status = main(ARGS)
    except RuntimeError as error:
        print("page bench: " + str(error), file=sys.stderr)
        status = 1
    finally:
        remove_scratch()
    sys.exit(status)
