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
  let canvas = null, context = null;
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

  // The largest whole number of device pixels per game pixel at which the
  // canvas fits the page, placed on whole device pixels so that every game
  // pixel is a sharp square; when not even one fits, the largest fraction,
  // sampled pixelated (the canvas's style). With the on-screen controls
  // shown, a whole scale steps down while the picture leaves them no room
  // beside it or below it; they are sized to the room there is.
  const CONTROL_SPAN = 3.4;  // the arrows' width or height, in buttons, with the gaps
  const fit = () => {
    if (!canvas) return;
    const controls = document.getElementById('corvanel-touch');
    const touch = controls && !controls.hidden;
    const ratio = window.devicePixelRatio || 1;
    const roomX = Math.round(window.innerWidth * ratio), roomY = Math.round(window.innerHeight * ratio);
    let scale = Math.min(roomX / canvas.width, roomY / canvas.height);
    if (scale >= 1) scale = Math.floor(scale);
    const spare = (at) => Math.max(roomX - canvas.width * at, roomY - canvas.height * at) / 2 / ratio;
    while (touch && scale > 1 && spare(scale) < CONTROL_SPAN * MIN_BUTTON) --scale;
    const width = canvas.width * scale, height = canvas.height * scale;
    // A transform, not a CSS size and place: those round to 64ths of a CSS
    // pixel, which at three device pixels to one moves the sampling by a column.
    canvas.style.transform = 'translate(' + (Math.floor((roomX - width) / 2) / ratio) + 'px, ' +
        (Math.floor((roomY - height) / 2) / ratio) + 'px) scale(' + (scale / ratio) + ')';
    if (touch) {
      const size = Math.min(MAX_BUTTON, Math.max(MIN_BUTTON, Math.floor(spare(scale) / CONTROL_SPAN)));
      controls.style.setProperty('--size', size + 'px');
    }
  };
  const MIN_BUTTON = 40, MAX_BUTTON = 64;  // CSS pixels: a thumb's width and a comfortable one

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
    // worked between its waits, and how long of that the canvas took the
    // pictures.
    presents: [],
    frameCount: 0,
    busyTotal: 0,
    putTotal: 0,

    // The canvas's size: the desktop the program lays its window out on.
    get width() { return canvas.width; },
    get height() { return canvas.height; },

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
      canvas = document.getElementById('corvanel');
      if (!canvas) return false;
      context = canvas.getContext('2d', {alpha: false});
      canvas.addEventListener('keydown', (event) => {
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
      canvas.addEventListener('keyup', (event) => {
        const key = virtualKey(event.code);
        if (!key) return;
        event.preventDefault();
        push(kinds.keyUp, key, false);
      });
      canvas.addEventListener('blur', () => push(kinds.focusLost, 0, false));
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden) return;
        releaseAll('');
        push(kinds.focusLost, 0, false);
      });
      canvas.addEventListener('pointerdown', () => canvas.focus());
      window.addEventListener('resize', fit);
      if (screen.orientation) screen.orientation.addEventListener('change', fit);
      const fullScreen = document.getElementById('corvanel-fullscreen');
      if (fullScreen) {
        fullScreen.addEventListener('click', () => {
          toggleFullScreen();
          canvas.focus();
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
      canvas.focus();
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
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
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
      context.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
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
          if (canvas) canvas.focus();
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

