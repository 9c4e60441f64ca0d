// joygauge's page: the run, started again on request, and which pads the browser shows.
"use strict";

var Module = {
  onAbort: what => varnPage.notStarted(what),
  onRuntimeInitialized() {
    const status = document.getElementById("status");
    const pads = document.getElementById("pads");
    const showPads = () => {
      const found = varnPage.readPads();
      pads.textContent = found.length
        ? "Pads: " + found.map(pad => pad.index + " (" + pad.id + ")").join(", ") +
          " — the first is joystick A, the second joystick B; one alone feeds both."
        : "No game pad yet: the browser shows a pad to the page only after one of its buttons " +
          "has been pressed while the page has focus.";
    };
    window.addEventListener("gamepadconnected", showPads);
    window.addEventListener("gamepaddisconnected", showPads);
    showPads();
    varnPage.takeCodes(Module.UTF8ToString(Module._varn_taken_codes()));
    varnPage.setUp({
      onEnded(code) { status.textContent = "Ended (status " + code + ")."; },
    });
    const run = async () => {
      await varnPage.end();
      status.textContent = "Running: F1 ends it.";
      await varnPage.start(() => Module.ccall("joygauge_run", "number", [], [], {async: true}));
    };
    document.getElementById("restart").addEventListener("click", run);
    run();
  },
};
