// The page's side of a program in the browser: events queued for the program, the canvas
// sized in device pixels, the waits the program's Asyncify imports await, game pads, and the
// program's file. Loaded before the program's own script, which calls varnPage.
"use strict";

const varnPage = (() => {
  const queue = [];
  let wake = null;       // resolves the program's current wait
  let running = false;
  let endRequested = false;
  let taken = new Set(); // KeyboardEvent.code of every key the program takes
  let canvas = null, context = null, image = null;
  let size = [1, 1];
  let onEnded = () => {};
  let onFile = () => {};

  function push(event) {
    queue.push(event);
    if (wake) wake(0);
  }

  function locks(event) {
    return (event.getModifierState("NumLock") ? 2 : 0) |
           (event.getModifierState("CapsLock") ? 4 : 0);
  }

  function onKey(event) {
    if (!running || !taken.has(event.code)) return;
    // F1, F5, Tab, Backspace, Alt+letter ... belong to the program while it runs.
    event.preventDefault();
    if (event.type === "keydown")
      push({kind: 1, code: event.code, key: event.key, flags: (event.repeat ? 1 : 0) | locks(event)});
    else
      push({kind: 2, code: event.code});
  }

  // The canvas's backing store in whole device pixels, its CSS size exactly that, so that
  // every VGA dot is a whole number of device pixels at any devicePixelRatio.
  function fitCanvas() {
    const box = canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.floor(box.width * ratio));
    const height = Math.max(1, Math.floor(box.height * ratio));
    if (width === canvas.width && height === canvas.height) return false;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
    size = [width, height];
    return true;
  }

  function connectedPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    return pads.filter(pad => pad && pad.connected);
  }

  const page = {
    takeEvent() {
      if (endRequested) {
        endRequested = false;
        queue.length = 0;
        return {kind: 5};
      }
      return queue.shift() || null;
    },
    canvasSize() { return size; },
    putPixels(rgba, width, x, y, w, h) {
      if (!image || image.data.buffer !== rgba.buffer || image.data.byteOffset !== rgba.byteOffset ||
          image.width !== width || image.data.length !== rgba.length)
        image = new ImageData(rgba, width);
      context.putImageData(image, 0, 0, x, y, w, h);
    },
    // No timer and no frame is asked for unless the program needs one: a program waiting for
    // a key leaves the page idle.
    wait(timeoutMs, sticks) {
      if (queue.length || endRequested) return Promise.resolve(0);
      return new Promise(resolve => {
        let timer = null, frame = null;
        const onPad = () => done(1);
        function done(news) {
          if (timer !== null) clearTimeout(timer);
          if (frame !== null) cancelAnimationFrame(frame);
          window.removeEventListener("gamepadconnected", onPad);
          window.removeEventListener("gamepaddisconnected", onPad);
          wake = null;
          resolve(news);
        }
        wake = done;
        if (timeoutMs >= 0) timer = setTimeout(() => done(0), timeoutMs);
        if (sticks) {
          window.addEventListener("gamepadconnected", onPad);
          window.addEventListener("gamepaddisconnected", onPad);
          if (connectedPads().length) frame = requestAnimationFrame(() => done(1));
        }
      });
    },
    readPads() {
      return connectedPads().map(pad => ({index: pad.index, id: pad.id || "", axes: Array.from(pad.axes)}));
    },
    fileWritten(name) { onFile(name, Module.FS.readFile(name)); },
    runEnded(status, message) { onEnded(status, message); },

    // Starts the page: `run` calls the program's exported run (a promise of its status).
    setUp(options) {
      canvas = document.getElementById("screen");
      context = canvas.getContext("2d", {alpha: false});
      onEnded = options.onEnded || onEnded;
      onFile = options.onFile || onFile;
      document.addEventListener("keydown", onKey);
      document.addEventListener("keyup", onKey);
      window.addEventListener("blur", () => push({kind: 3}));
      const relayout = () => { if (fitCanvas()) push({kind: 4}); };
      new ResizeObserver(relayout).observe(canvas.parentElement);
      // A new devicePixelRatio (another monitor, a zoom) can leave the CSS size as it was.
      const watchRatio = () => {
        matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
            .addEventListener("change", () => { relayout(); watchRatio(); }, {once: true});
      };
      watchRatio();
      fitCanvas();
    },
    takeCodes(codes) { taken = new Set(codes.split(" ")); },
    async start(run) {
      if (running) return;
      running = true;
      queue.length = 0;
      fitCanvas();
      queue.push({kind: 4});
      canvas.focus();
      try {
        return await run();
      } finally {
        running = false;
      }
    },
    // Ends a run underway as closing its window would: nothing is written.
    end() {
      if (!running) return Promise.resolve();
      endRequested = true;
      if (wake) wake(0);
      return new Promise(resolve => {
        const check = () => running ? setTimeout(check, 10) : resolve();
        check();
      });
    },
    get running() { return running; },
    // The program could not start (its WebAssembly did not load, most often because the page
    // was opened as a local file, which browsers refuse to fetch from).
    notStarted(what) {
      const status = document.getElementById("status");
      status.textContent = location.protocol === "file:"
        ? "Cannot start from a local file: serve this folder (python3 -m http.server) and open it from there."
        : "Cannot start: " + what;
    },
  };
  return page;
})();
globalThis.varnPage = varnPage;
// Browsers do not let a page opened as a local file fetch its WebAssembly; say so at once.
if (location.protocol === "file:")
  document.addEventListener("DOMContentLoaded", () => varnPage.notStarted("opened as a local file"));
