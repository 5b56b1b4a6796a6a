// The page's side of the web backend (web_backend.cpp calls in through
// Module.corvanelPage), and the program's start: main runs once the bitmaps
// are loaded, and its status shows in the page when it returns.
Module.noInitialRun = true;
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);

Module.corvanelPage = (() => {
  // Event kinds as host/backend.h numbers them.
  const KEY_DOWN = 0, KEY_UP = 1, FOCUS_LOST = 3;
  const named = {ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
                 Enter: 0x0d, NumpadEnter: 0x0d, Escape: 0x1b, Space: 0x20};
  const virtualKey = (code) => {
    if (code in named) return named[code];
    const match = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(code);
    return match ? (match[1] || match[2]).charCodeAt(0) : 0;
  };

  const events = [];
  let wake = null;
  let canvas = null, context = null;
  const push = (kind, key, repeat) => {
    events.push([kind, key, repeat ? 1 : 0]);
    if (wake) wake();
  };

  // The largest whole scale at which the canvas fits the window, in device
  // pixels, so that every game pixel is a square of whole device pixels.
  const fit = () => {
    if (!canvas) return;
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / canvas.width,
                                                  window.innerHeight * ratio / canvas.height)));
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
  };

  const page = {
    // For the measurements: when the first pictures reached the canvas,
    // how many frames the program presented (changed or not), and how long
    // it worked between its waits.
    presents: [],
    frameCount: 0,
    busyTotal: 0,

    open() {
      canvas = document.getElementById('corvanel');
      if (!canvas) return false;
      context = canvas.getContext('2d', {alpha: false});
      canvas.addEventListener('keydown', (event) => {
        const key = virtualKey(event.code);
        if (!key) return;
        event.preventDefault();
        push(KEY_DOWN, key, event.repeat);
      });
      canvas.addEventListener('keyup', (event) => {
        const key = virtualKey(event.code);
        if (!key) return;
        event.preventDefault();
        push(KEY_UP, key, false);
      });
      canvas.addEventListener('blur', () => push(FOCUS_LOST, 0, false));
      document.addEventListener('visibilitychange', () => {
        if (document.hidden) push(FOCUS_LOST, 0, false);
      });
      canvas.addEventListener('pointerdown', () => canvas.focus());
      window.addEventListener('resize', fit);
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
    present(top, width, rows, left, columns, bytes) {
      ++page.frameCount;
      if (!rows) return;
      const image = new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length), width, rows);
      context.putImageData(image, 0, top, left, 0, columns, rows);
      if (page.presents.length < 100) page.presents.push(performance.now());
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
  const name = 'corvanel';
  const bytes = name.length + 1;
  const argv = _malloc(8 + bytes);
  stringToUTF8(name, argv + 8, bytes);
  HEAP32[argv >> 2] = argv + 8;
  HEAP32[(argv >> 2) + 1] = 0;
  Promise.resolve(ccall('main', 'number', ['number', 'number'], [1, argv], {async: true}))
      .then((status) => Module.corvanelPage.ended(status));
};
