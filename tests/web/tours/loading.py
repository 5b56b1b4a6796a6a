"""Loading: each way the load can fail, its line on the page and its button to try again;
the page from its service worker with the server gone, then a changed build taken up on the
next visit; two builds under two folders of one site, both playing offline."""

import os
import subprocess
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_session import PICTURE_TIMEOUT, POLL_EVERY, cdp, serve

WEB_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "platform", "host", "web")


def offline_tour(tour, notes):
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


def load_failures_tour(tour, notes):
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
            notes["load failure: " + what] = shown[0] if shown else "(nothing)"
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


def two_builds_tour(tour, notes):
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

