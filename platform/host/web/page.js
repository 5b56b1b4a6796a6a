// The page's side of the web backend (web_backend.cpp calls in through
// Module.corvanelPage), and the program's start: main runs once the bitmaps
// are loaded, and its status shows in the page when it returns.
Module.noInitialRun = true;
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);

Module.corvanelPage = (() => {
  // The event kinds' numbers come from the program (open), so host/backend.h
  // is the one place that numbers them.
  let kinds = null;
  const VK_RETURN = 0x0d, VK_ESCAPE = 0x1b, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
  const named = {ArrowLeft: VK_LEFT, ArrowUp: VK_UP, ArrowRight: VK_RIGHT, ArrowDown: VK_DOWN,
                 Enter: VK_RETURN, NumpadEnter: VK_RETURN, Escape: VK_ESCAPE, Space: 0x20};
  const virtualKey = (code) => {
    if (code in named) return named[code];
    const match = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(code);
    return match ? (match[1] || match[2]).charCodeAt(0) : 0;
  };

  const events = [];
  let wake = null;
  // The canvas the page shows (`view`, which has the keyboard) holds the
  // program's picture at its own size, or enlarged by a whole number (fit);
  // enlarged, the picture itself is kept off the page (`held`).
  let view = null, context = null, held = null, heldContext = null;
  let pictureWidth = 0, pictureHeight = 0;
  let picture = null, pictureAddress = 0;
  const push = (kind, key, repeat) => {
    events.push([kind, key, repeat ? 1 : 0]);
    if (wake) wake();
  };

  // Keys held by the on-screen controls and the game controllers, each by
  // its sources ('touch:<pointer>', 'pad:<index>:<input>'): a key goes down
  // with its first source and up with its last, as the desktop counts them.
  const holders = new Map();
  const hold = (source, key) => {
    if (!holders.has(key)) holders.set(key, new Set());
    const sources = holders.get(key);
    if (sources.has(source)) return;
    sources.add(source);
    if (sources.size === 1) push(kinds.keyDown, key, false);
  };
  const release = (source, key) => {
    const sources = holders.get(key);
    if (sources && sources.delete(source) && sources.size === 0) push(kinds.keyUp, key, false);
  };
  const releaseAll = (prefix) => {
    // (No destructuring here: Emscripten's optimiser of this Debian release cannot read it.)
    holders.forEach((sources, key) => {
      for (const source of Array.from(sources)) {
        if (source.startsWith(prefix)) release(source, key);
      }
    });
  };

  // The picture takes the largest size that fits what the controls leave,
  // sharp at any size: a whole number of device pixels per game pixel where
  // that fills at least SHARP_SHARE of the fit, each game pixel a square on
  // whole device pixels; otherwise the fit itself, from a copy enlarged by
  // the next whole number with nearest sampling (the view canvas) brought
  // down with smooth sampling, so that edges stay crisp and no game pixel is
  // dropped or doubled. On a desktop the keys line and the full-screen button
  // sit below the picture; with the on-screen controls, the picture sits at
  // the top with the controls below it (upright) or centred between them
  // (sideways), whichever lets it be larger.
  const SHARP_SHARE = 0.85;
  const CONTROL_SPAN = 3.4;  // the arrows' width or height, in buttons, with the gaps
  const MIN_BUTTON = 40, MAX_BUTTON = 64;  // CSS pixels: a thumb's width and a comfortable one
  const KEYS_LINE = 32;  // CSS pixels below the picture on a desktop: the keys and the full-screen button
  const FULL_SCREEN_ROW = 44;  // CSS pixels above the controls below the picture: the full-screen button
  const GAP = 8;
  let viewScale = 1;  // the view canvas's pixels per game pixel
  const layout = (roomX, roomY, ratio, touch) => {
    const width = pictureWidth, height = pictureHeight;
    const fitIn = (x, y) => Math.max(0, Math.min(x / width, y / height));
    let fit, where;
    if (touch) {
      const controls = CONTROL_SPAN * MIN_BUTTON * ratio;
      const below = fitIn(roomX, roomY - controls - FULL_SCREEN_ROW * ratio);
      const beside = fitIn(roomX - 2 * controls, roomY);
      fit = Math.max(below, beside);
      where = below >= beside ? 'below' : 'beside';
    } else {
      fit = fitIn(roomX, roomY - KEYS_LINE * ratio);
      where = 'desktop';
    }
    const whole = Math.floor(fit);
    const sharp = whole >= 1 && whole >= SHARP_SHARE * fit;
    const shownX = sharp ? width * whole : Math.floor(width * fit);
    const shownY = sharp ? height * whole : Math.floor(height * fit);
    const x = Math.floor((roomX - shownX) / 2);
    const y = where === 'below' ? 0 :
              Math.floor((roomY - shownY - (where === 'desktop' ? KEYS_LINE * ratio : 0)) / 2);
    // (Every property named: Emscripten's optimiser of this Debian release reads no shorthand.)
    return {where: where, sharp: sharp, x: x, y: y, shownX: shownX, shownY: shownY,
            viewScale: sharp ? 1 : Math.max(1, Math.ceil(fit))};
  };
  const px = (value) => value + 'px';
  const fit = () => {
    if (!view) return;
    const controls = document.getElementById('corvanel-touch');
    const keys = document.getElementById('corvanel-keys');
    const fullScreen = document.getElementById('corvanel-fullscreen');
    const touch = controls && !controls.hidden;
    const ratio = window.devicePixelRatio || 1;
    const roomX = Math.round(window.innerWidth * ratio), roomY = Math.round(window.innerHeight * ratio);
    const placed = layout(roomX, roomY, ratio, touch);
    if (placed.viewScale !== viewScale) enlargeView(placed.viewScale);
    view.classList.toggle('whole', placed.sharp);
    // A transform, not a CSS size and place: those round to 64ths of a CSS
    // pixel, which at three device pixels to one moves the sampling by a column.
    view.style.transform = 'translate(' + px(placed.x / ratio) + ', ' + px(placed.y / ratio) + ') scale(' +
        (placed.shownX / view.width / ratio) + ', ' + (placed.shownY / view.height / ratio) + ')';
    const left = placed.x / ratio, top = placed.y / ratio;
    const right = (placed.x + placed.shownX) / ratio, bottom = (placed.y + placed.shownY) / ratio;
    const roomWidth = roomX / ratio, roomHeight = roomY / ratio;
    if (keys) {
      keys.hidden = touch;
      // Centred under the picture, clear of the full-screen button at its right.
      Object.assign(keys.style, {left: px(left + 40), top: px(bottom), width: px(Math.max(0, right - left - 80)),
                                 lineHeight: px(KEYS_LINE)});
    }
    if (fullScreen) {
      const place = placed.where === 'desktop' ? {left: right - 32, top: bottom + (KEYS_LINE - 32) / 2} :
                    placed.where === 'below' ? {left: roomWidth - GAP - 32, top: bottom + GAP} :
                    {left: roomWidth - GAP - 32, top: GAP};
      Object.assign(fullScreen.style, {left: px(Math.max(0, place.left)), top: px(Math.min(roomHeight - 32, place.top))});
    }
    if (touch) {
      const spare = placed.where === 'below' ? (roomHeight - bottom - FULL_SCREEN_ROW) : (roomWidth - right);
      const size = Math.min(MAX_BUTTON, Math.max(MIN_BUTTON, Math.floor(spare / CONTROL_SPAN)));
      controls.style.setProperty('--size', size + 'px');
    }
  };
  // The view at `scale` view pixels per game pixel, showing the picture.
  const enlargeView = (scale) => {
    if (viewScale === 1) {
      if (!held) {
        held = document.createElement('canvas');
        heldContext = held.getContext('2d', {alpha: false});
      }
      held.width = pictureWidth;
      held.height = pictureHeight;
      heldContext.drawImage(view, 0, 0);
    }
    viewScale = scale;
    sizeView();
    copyToView(0, 0, pictureWidth, pictureHeight);
  };
  const sizeView = () => {
    view.width = pictureWidth * viewScale;
    view.height = pictureHeight * viewScale;
    context.imageSmoothingEnabled = false;
  };
  // The changed part of the picture kept off the page onto the enlarged
  // view, or onto the view at its own size when the view no longer is.
  const copyToView = (left, top, width, height) => {
    if (!width || !height) return;
    context.drawImage(held, left, top, width, height,
                      left * viewScale, top * viewScale, width * viewScale, height * viewScale);
  };
  const pictureCanvas = () => (viewScale === 1 ? view : held);

  // The on-screen controls (shell.html): each button holds its key while a
  // finger is on it, however many fingers; a cancelled touch or a hidden
  // tab lets go of them all.
  const touchKeys = {Left: VK_LEFT, Right: VK_RIGHT, Up: VK_UP, Down: VK_DOWN, Enter: VK_RETURN, Escape: VK_ESCAPE};
  const openTouch = () => {
    const controls = document.getElementById('corvanel-touch');
    if (!controls) return;
    const show = () => {
      if (!controls.hidden) return;
      controls.hidden = false;
      fit();
    };
    if (navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches) show();
    window.addEventListener('touchstart', show, {passive: true});
    for (const button of controls.querySelectorAll('button')) {
      const key = touchKeys[button.getAttribute('aria-label')];
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        hold('touch:' + event.pointerId, key);
      });
      const up = (event) => release('touch:' + event.pointerId, key);
      button.addEventListener('pointerup', up);
      button.addEventListener('lostpointercapture', up);
      button.addEventListener('pointercancel', () => releaseAll('touch:'));
      // Pressed with no pointer (a screen reader, the keyboard): a tap.
      button.addEventListener('click', (event) => {
        if (event.detail !== 0) return;
        hold('button', key);
        release('button', key);
      });
    }
    // The buttons keep the keyboard on the canvas, and no touch scrolls,
    // zooms, selects or opens a menu while the game runs.
    controls.addEventListener('mousedown', (event) => event.preventDefault());
    controls.addEventListener('touchstart', (event) => event.preventDefault(), {passive: false});
    window.addEventListener('touchcancel', () => releaseAll('touch:'));
    document.addEventListener('contextmenu', (event) => event.preventDefault());
  };

  // Game controllers of the standard mapping, as the desktop maps them: the
  // D-pad and the left stick as the arrows, A and Start as Enter, B and Back
  // as Escape. The browser posts no event for a button, so the page polls;
  // it starts with the first controller. The stick holds its arrow from a
  // quarter of its travel and lets go below a fifth, so that it does not
  // flicker at the edge.
  const padButtons = [[0, VK_RETURN], [9, VK_RETURN], [1, VK_ESCAPE], [8, VK_ESCAPE],
                      [12, VK_UP], [13, VK_DOWN], [14, VK_LEFT], [15, VK_RIGHT]];
  const STICK_PRESS = 0.25, STICK_RELEASE = 0.18;
  let readPads = () => (navigator.getGamepads ? navigator.getGamepads() : []);
  let padsSeen = new Set(), polling = 0;
  const stick = (source, travel, key) => {
    const held = holders.has(key) && holders.get(key).has(source);
    if (held && travel < STICK_RELEASE) release(source, key);
    if (!held && travel >= STICK_PRESS) hold(source, key);
  };
  const pollPads = () => {
    const present = new Set();
    for (const pad of readPads() || []) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      const prefix = 'pad:' + pad.index + ':';
      present.add(prefix);
      for (const mapped of padButtons) {
        const index = mapped[0], key = mapped[1];
        const button = pad.buttons[index];
        if (button && button.pressed) hold(prefix + index, key); else release(prefix + index, key);
      }
      const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
      stick(prefix + 'left', -x, VK_LEFT);
      stick(prefix + 'right', x, VK_RIGHT);
      stick(prefix + 'up', -y, VK_UP);
      stick(prefix + 'down', y, VK_DOWN);
    }
    // An unplugged controller lets go of everything it held.
    for (const prefix of padsSeen) {
      if (!present.has(prefix)) releaseAll(prefix);
    }
    padsSeen = present;
  };
  const startPolling = () => {
    if (!polling) polling = setInterval(pollPads, 16);
  };

  // Full screen: the whole page, so the controls stay; the picture re-fits
  // when the page's size changes. Where the browser lets the page keep
  // Escape in full screen, the game has it (the browser then leaves full
  // screen when Escape is held).
  const toggleFullScreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
    }
  };

  // The page's files kept for playing offline (service_worker.js), from the
  // first picture on, so that fetching them does not slow the start.
  let offline = false;
  const keepOffline = () => {
    if (offline || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    offline = true;
    navigator.serviceWorker.register('service_worker.js').catch((error) => console.warn('offline copy: ' + error));
  };

  const page = {
    // For the measurements: when the first pictures reached the canvas,
    // how many frames the program presented (changed or not), how long it
    // worked between its waits, and how long of that the canvases took the
    // pictures.
    presents: [],
    frameCount: 0,
    busyTotal: 0,
    putTotal: 0,

    // The picture's size: the desktop the program lays its window out on.
    get width() { return pictureWidth; },
    get height() { return pictureHeight; },

    // For tests: the program's picture, at its own size.
    get picture() { return pictureCanvas(); },

    // The event kinds' numbers, for tests that look at the events.
    get eventKinds() { return kinds; },

    // For tests: stands in for navigator.getGamepads, which a browser
    // without a controller cannot be made to answer.
    useGamepads(read) {
      readPads = read;
      startPolling();
    },

    open(eventKinds) {
      kinds = eventKinds;
      view = document.getElementById('corvanel');
      if (!view) return false;
      pictureWidth = view.width;
      pictureHeight = view.height;
      context = view.getContext('2d', {alpha: false});
      context.imageSmoothingEnabled = false;
      view.addEventListener('keydown', (event) => {
        if (event.code === 'F11' || (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'))) {
          event.preventDefault();
          if (!event.repeat) toggleFullScreen();
          return;
        }
        const key = virtualKey(event.code);
        if (!key) return;
        event.preventDefault();
        push(kinds.keyDown, key, event.repeat);
      });
      view.addEventListener('keyup', (event) => {
        const key = virtualKey(event.code);
        if (!key) return;
        event.preventDefault();
        push(kinds.keyUp, key, false);
      });
      view.addEventListener('blur', () => push(kinds.focusLost, 0, false));
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden) return;
        releaseAll('');
        push(kinds.focusLost, 0, false);
      });
      view.addEventListener('pointerdown', () => view.focus());
      window.addEventListener('resize', fit);
      if (screen.orientation) screen.orientation.addEventListener('change', fit);
      const fullScreen = document.getElementById('corvanel-fullscreen');
      if (fullScreen) {
        fullScreen.addEventListener('click', () => {
          toggleFullScreen();
          view.focus();
        });
      }
      document.addEventListener('fullscreenchange', () => {
        if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock(['Escape']).catch(() => {});
        }
      });
      openTouch();
      window.addEventListener('gamepadconnected', startPolling);
      fit();
      view.focus();
      return true;
    },

    // Resolves when an event arrives or after `milliseconds` (negative: never).
    wait(milliseconds) {
      if (events.length) return Promise.resolve();
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        const timer = milliseconds >= 0 ? setTimeout(done, Math.ceil(milliseconds)) : 0;
        wake = done;
      });
    },
    take() { return events.shift(); },

    show(title, width, height) {
      document.title = title || 'Corvanel';
      if (pictureWidth !== width || pictureHeight !== height) {
        pictureWidth = width;
        pictureHeight = height;
        if (held) {
          held.width = width;
          held.height = height;
        }
        sizeView();
        fit();
      }
    },
    // The window's picture, `width` x `height` in RGBA at `address` in the
    // program's memory, of which [left, right) x [top, bottom) changed.
    present(left, top, right, bottom, width, height, address) {
      ++page.frameCount;
      // One view of the picture serves every frame, until the program's
      // memory grows (its old buffer is then empty) or the picture moves.
      if (!picture || picture.data.buffer !== HEAPU8.buffer || pictureAddress !== address ||
          picture.width !== width || picture.height !== height) {
        picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4), width, height);
        pictureAddress = address;
      }
      const putting = performance.now();
      if (viewScale === 1) {
        context.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
      } else {
        heldContext.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
        copyToView(left, top, right - left, bottom - top);
      }
      page.putTotal += performance.now() - putting;
      if (page.presents.length < 100) page.presents.push(performance.now());
      keepOffline();
    },
    busy(milliseconds) { page.busyTotal += milliseconds; },

    messageBox(caption, text) {
      const dialog = document.getElementById('corvanel-message');
      dialog.querySelector('h2').textContent = caption;
      dialog.querySelector('p').textContent = text;
      return new Promise((resolve) => {
        dialog.addEventListener('close', () => {
          if (view) view.focus();
          resolve();
        }, {once: true});
        dialog.showModal();
      });
    },

    ended(status) {
      document.body.dataset.exitStatus = String(status);
      document.getElementById('corvanel-status').textContent =
          status === 0 ? 'The game has ended. Reload the page to play again.'
                       : 'The game stopped with status ' + status + '.';
    },
  };
  return page;
})();

// For development and tests, the address may carry two of the layer's
// settings: ?trace writes every platform call to the console, and
// ?fail=Function:N makes a call fail (CORVANEL_TRACE, CORVANEL_FAIL).
// (The package's loader has its own step here already.)
Module.preRun = [].concat(Module.preRun || [], () => {
  const query = new URLSearchParams(location.search);
  if (query.has('trace')) ENV.CORVANEL_TRACE = '/dev/stderr';
  if (query.get('fail')) ENV.CORVANEL_FAIL = query.get('fail');
});

Module.onRuntimeInitialized = () => {
  // Loaded: from here on a failure is the program's, not the load's (shell.html).
  Module.corvanelRunning = true;
  performance.mark('corvanel-main');
  const name = 'corvanel';
  const bytes = name.length + 1;
  const argv = _malloc(8 + bytes);
  stringToUTF8(name, argv + 8, bytes);
  HEAP32[argv >> 2] = argv + 8;
  HEAP32[(argv >> 2) + 1] = 0;
  Promise.resolve(ccall('main', 'number', ['number', 'number'], [1, argv], {async: true}))
      .then((status) => Module.corvanelPage.ended(status));
};

