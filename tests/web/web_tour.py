#!/usr/bin/python3
"""The page in a real browser against the headless build, as named cases.

Plays tests/web/tour.txt on the native game (headless, virtual clock) for the
reference pictures, then serves the web build on localhost, opens it in
Debian's Chromium (headless, over WebDriver) and runs each case of CASES on
it: keys typed, touches, a controller, windows and phones emulated, loads
failed and played offline (tests/web/tours/). Every picture the page shows at
rest must equal the headless capture pixel for pixel, and the page must log
no error.

Prints one line per case, its result, and for a failed case what differed;
the shots, the differing pixels per point (differences.txt) and the notes
(fits, lines of the failed loads..., notes.txt) go to the shots folder, and
--verbose prints them too. Exits 1 on any failure. The page's figures (its
start, its play frame beside the native game's, its sizes) are
bench/web/page_bench.py's.

usage: web_tour.py --site build/web/site --game build/debug/run/corvanel --shots DIR
                   [--only CASE,...] [--list] [--verbose]
"""

import argparse
import collections
import functools
import os
import shutil
import subprocess
import sys
import time
import traceback

from PIL import Image

from headless import BITMAPS, MISSING, compare, headless_references, package_without
from page_session import PageTour, desktop, emulate, open_browser, remove_scratch, scratch, serve
from tours.devices import desktop_tour, full_screen_tour, gamepad_tour, touch_tour
from tours.loading import changed_build, load_failures_tour, offline_tour, two_builds_tour
from tours.screens import FAILED_DEVICE, full_tour, message_box_tour, missing_bitmap_tour

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = "corvanel.html"


class Fixtures:
    """What the cases play against, each made the first time a case asks for it."""

    def __init__(self, site, game):
        self.site, self.game = site, game
        self.run_dir = os.path.dirname(game)
        self.faults = {}

    @functools.cached_property
    def references(self):
        """The headless captures of tour.txt."""
        directory = scratch("headless")
        status, errors = headless_references(self.game, os.path.join(HERE, "tour.txt"), directory, self.run_dir)
        if status != 0:
            self.faults[directory] = "the headless tour ended with status %d: %s" % (status, errors)
        # The characters jumped before the tab was hidden and landed on the floor, as after the one jump.
        if os.path.exists(os.path.join(directory, "play-landed.png")):
            shutil.copy(os.path.join(directory, "play-landed.png"), os.path.join(directory, "play-after-hidden.png"))
        return directory

    @functools.cached_property
    def missing_run(self):
        """The bitmaps beside the native game but MISSING, and a folder for its captures."""
        damaged = scratch("missing")
        run = os.path.join(damaged, "run")
        os.mkdir(run)
        for bitmap in BITMAPS:
            if bitmap != MISSING:
                shutil.copy(os.path.join(self.run_dir, bitmap), run)
        return damaged, run

    @functools.cached_property
    def missing_references(self):
        """The headless captures of missing_bitmap.txt, MISSING left out."""
        damaged, run = self.missing_run
        directory = os.path.join(damaged, "references")
        os.mkdir(directory)
        headless_references(self.game, os.path.join(HERE, "missing_bitmap.txt"), directory, run)
        return directory

    @functools.cached_property
    def missing_site(self):
        """The page whose package lacks MISSING."""
        directory = os.path.join(self.missing_run[0], "site")
        os.mkdir(directory)
        package_without(self.site, MISSING, self.run_dir, directory)
        return directory

    @functools.cached_property
    def offline_site(self):
        """A copy of the page, which the offline tour changes."""
        directory = scratch("offline")
        shutil.copytree(self.site, directory, dirs_exist_ok=True)
        return directory

    @functools.cached_property
    def two_builds(self):
        """Two builds of the page under two folders of one site, a/ and b/."""
        directory = scratch("two-builds")
        shutil.copytree(self.site, os.path.join(directory, "a"))
        shutil.copytree(self.site, os.path.join(directory, "b"))
        changed_build(os.path.join(directory, "b"))
        return directory

    @functools.cached_property
    def failed_device(self):
        """What the headless build does when DirectDraw cannot start: (message box, status). It
        says on stderr what the page shows."""
        failed = subprocess.run([self.game], cwd=self.run_dir, capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, CORVANEL_VIDEO="headless", CORVANEL_FAIL=FAILED_DEVICE,
                                         CORVANEL_INPUT=os.path.join(HERE, "missing_bitmap.txt")))
        box_lines = [line.split(": ", 1) for line in failed.stderr.splitlines() if ": " in line]
        box = (box_lines[0][0], "\n".join(text for _, text in box_lines)) if box_lines else None
        return box, failed.returncode


def box_faults(tour, fixtures, notes):
    """The page's message box and status against the headless build's."""
    expected_box, expected_status = fixtures.failed_device
    notes["message box, then status"] = "%s, %s" % (tour.message_box, tour.status)
    faults = []
    if tour.message_box and (tour.message_box[0], tour.message_box[1]) != expected_box:
        faults.append("the page showed %s, the headless build %s" % (tour.message_box, expected_box))
    if tour.status is not None and tour.status & 0xFF != expected_status:
        faults.append("status %s in the page, %d headless" % (tour.status, expected_status))
    return faults


def phone(driver):
    emulate(driver, 390, 844, 3)


# One case a tour: its name, what it plays, the tour, the site (a Fixtures attribute) and the
# address in it, the device emulated (None: the desktop browser), the headless captures it is
# compared with, and any check after the tour.
Case = collections.namedtuple("Case", "name what tour site address device references after")
CASES = (
    Case("tour", "the screens on the keyboard, the tab hidden, the focus lost, the exit item",
         full_tour, "site", PAGE, None, "references", None),
    Case("missing", "a bitmap missing from the package: the title, then the frame alone",
         missing_bitmap_tour, "missing_site", PAGE, None, "missing_references", None),
    Case("box", "DirectDraw cannot start: the message box, then the status",
         message_box_tour, "site", PAGE + "?fail=" + FAILED_DEVICE, None, "references", box_faults),
    Case("touch", "a phone upright and sideways: the fit, the drawn controls, the tour by touch",
         touch_tour, "site", PAGE, phone, "references", None),
    Case("desktop", "desktop windows of several sizes: the fit, the keys line",
         desktop_tour, "site", PAGE, None, "references", None),
    Case("pad", "the tour on a game controller, unplugged and plugged in again",
         gamepad_tour, "site", PAGE, None, "references", None),
    Case("full", "full screen by the page's button, F11 and Alt+Enter",
         full_screen_tour, "site", PAGE, None, "references", None),
    Case("failures", "each way the load can fail: its line on the page, the button to try again",
         load_failures_tour, "site", PAGE, None, "references", None),
    Case("offline", "the page from its service worker offline, then a changed build",
         offline_tour, "offline_site", PAGE, None, "references", None),
    Case("two-builds", "two builds under two folders of one site, both offline",
         two_builds_tour, "two_builds", "a/" + PAGE, None, "references", None),
)


def compare_shots(name, tour, references, shots, table):
    """Compares a tour's shots with the headless captures; returns the failures."""
    failures = []
    for point, picture in tour.shots_on_screen:
        picture.save(os.path.join(shots, "%s-screen-%s.png" % (name, point)))
    for smoothed in tour.smoothing:
        table.append("%-10s smoothed on the screen: %s" % (name, smoothed))
    for point, picture in tour.shots:
        picture.save(os.path.join(shots, "%s-web-%s.png" % (name, point)))
        reference_path = os.path.join(references, point + ".png")
        if not os.path.exists(reference_path):
            failures.append("no headless capture of %s" % point)
            continue
        shutil.copy(reference_path, os.path.join(shots, "%s-headless-%s.png" % (name, point)))
        count, bounds = compare(picture, Image.open(reference_path))
        table.append("%-10s %-24s %16d%s" % (name, point, count, "  %s" % (bounds,) if bounds else ""))
        if count:
            failures.append("%s differs from the headless build in %d pixels%s (%s-web-%s.png)" % (
                point, count, " within %s" % (bounds,) if bounds else ", another size", name, point))
    return failures


def raised(error, shots, name):
    """The failure an exception makes of case `name`; its traceback goes to the shots."""
    with open(os.path.join(shots, name + "-error.txt"), "w") as out:
        out.write(traceback.format_exc())
    lines = str(error).strip().splitlines()
    return "raised %s%s (%s-error.txt)" % (type(error).__name__, ": " + lines[0] if lines else "", name)


def run_case(case, driver, fixtures, shots, table, notes):
    """Plays `case` in `driver`; returns its failures."""
    directory = getattr(fixtures, case.site)
    references = getattr(fixtures, case.references)
    failures = [fixtures.faults[references]] if references in fixtures.faults else []
    server = serve(directory)
    tour = None
    try:
        if case.device:
            case.device(driver)
        tour = PageTour(driver, "http://127.0.0.1:%d/%s" % (server.server_port, case.address))
        tour.references, tour.server, tour.site = references, server, directory
        case.tour(tour, notes)
        tour.drain_log()
    except Exception as error:
        failures.append(raised(error, shots, case.name))
    finally:
        server.shutdown()
        if case.device:
            desktop(driver)
    if tour is None:
        return failures
    if tour.failure:
        failures.insert(0, tour.failure)
    failures += compare_shots(case.name, tour, references, shots, table)
    failures += ["console error: " + error for error in tour.errors]
    if case.after:
        failures += case.after(tour, fixtures, notes)
    with open(os.path.join(shots, case.name + "-console.txt"), "w") as log:
        log.write("\n".join(tour.logs) + "\n")
    return failures


def shown(value):
    return "%.2f" % value if isinstance(value, float) else str(value)


def main(args, cases):
    os.makedirs(args.shots, exist_ok=True)
    fixtures = Fixtures(args.site, args.game)
    table, noted, failed = [], [], []
    driver = open_browser()
    try:
        for case in cases:
            started = time.monotonic()
            notes, kept = {}, len(table)
            try:
                failures = run_case(case, driver, fixtures, args.shots, table, notes)
            except Exception as error:
                failures = [raised(error, args.shots, case.name)]
            lines = ["%-10s %-44s %s" % (case.name, name, shown(value)) for name, value in notes.items()]
            noted += lines
            result = "FAILED" if failures else "passed"
            print("%-10s %s  (%.1f s)%s" % (case.name, result, time.monotonic() - started,
                                            ": " + failures[0] if failures else ""), flush=True)
            for failure in failures[1:]:
                print("%-10s   and %s" % ("", failure))
            if args.verbose:
                for line in table[kept:] + lines:
                    print("    " + line)
            if failures:
                failed.append(case.name)
    finally:
        driver.quit()

    header = "%-10s %-24s %16s  where (left, top, right, bottom)" % ("case", "point", "differing pixels")
    with open(os.path.join(args.shots, "differences.txt"), "w") as out:
        out.write("\n".join([header] + table) + "\n")
    with open(os.path.join(args.shots, "notes.txt"), "w") as out:
        out.write("\n".join(noted) + "\n")
    print("web tour: %s; shots in %s" % ("FAILED: " + ", ".join(failed) if failed else
                                         "passed, %d cases" % len(cases), args.shots))
    return 1 if failed else 0


def parse_arguments():
    names = [case.name for case in CASES]
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", help="the web build's folder (build/web/site)")
    parser.add_argument("--game", help="the native game, beside its bitmaps (build/debug/run/corvanel)")
    parser.add_argument("--shots", help="where the pictures, the table and the notes go")
    parser.add_argument("--only", help="the cases to run, by name, comma-separated (all by default): " + ", ".join(names))
    parser.add_argument("--list", action="store_true", help="print the cases and what each plays, and run none")
    parser.add_argument("--verbose", action="store_true", help="print each case's differing pixels and notes")
    args = parser.parse_args()
    if args.list:
        return args, CASES
    missing = [option for option in ("site", "game", "shots") if not getattr(args, option)]
    if missing:
        parser.error("needs " + ", ".join("--" + option for option in missing))
    chosen = args.only.split(",") if args.only else names
    unknown = [name for name in chosen if name not in names]
    if unknown:
        parser.error("no case named %s; the cases: %s" % (", ".join(unknown), ", ".join(names)))
    args.game = os.path.abspath(args.game)
    args.site = os.path.abspath(args.site)
    return args, [case for case in CASES if case.name in chosen]


if __name__ == "__main__":
    ARGS, CHOSEN = parse_arguments()
    if ARGS.list:
        for case in CHOSEN:
            print("%-10s %s" % (case.name, case.what))
        sys.exit(0)
    try:
        status = main(ARGS, CHOSEN)
    finally:
        remove_scratch()
    sys.exit(status)
