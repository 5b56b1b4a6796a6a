"""How the page lays out the picture and its controls, and what the screen shows of them.

Each check returns why the page is not as it should be, or None: the picture's fit (a whole
number of device pixels per game pixel where that is near the fit, else smoothed from a
whole enlargement), the screen against the headless capture scaled as the page scales it,
the on-screen controls of a touch screen, the keys line of a desktop, the controls drawn
with no font.
"""

import base64
import io
import math
import os

from PIL import Image, ImageChops

from headless import compare
from page_session import cdp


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


def fit_fault(tour, notes=None, name=None):
    """Why the picture does not fit the page as it should (None when it does): whole in the page,
    at a whole number of device pixels per game pixel on whole device pixels where that fills
    SHARP_SHARE of the fit, else at the fit itself from a view enlarged by the next whole number;
    upright on a touch screen at the top, full width. Notes its share of the fit in `notes` as `name`."""
    (left, top, width, height, ratio, room_x, room_y, controls, view_x, view_y,
     crisp) = tour.driver.execute_script(CANVAS_BOX)
    fit, where = expected_fit(ratio, room_x, room_y, controls)
    whole = int(fit)
    sharp = whole >= 1 and whole >= SHARP_SHARE * fit
    scale = width * ratio / 640
    if notes is not None:
        notes["picture at %s: device px per game px, share of the fit" % name] = "%.3f, %.0f %%" % (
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



def fits_and_shows(tour, point, references, notes=None, name=None):
    """The picture fits and the screen shows the headless capture of `point` at the fitted scale."""
    tour.failure = fit_fault(tour, notes, name) or ""
    if not tour.failure and references:
        tour.failure = on_screen_fault(tour, point, Image.open(os.path.join(references, point + ".png"))) or ""
    return not tour.failure

