// varncfg's page: the run, a loaded VARN_FAL.CFG to start from and its listing, and the
// file the run writes, offered as a download and, where the browser can, saved into a folder.
"use strict";

var Module = {
  onAbort: what => varnPage.notStarted(what),
  onRuntimeInitialized() {
    const $ = id => document.getElementById(id);
    const status = $("status"), listing = $("listing");
    let written = null;  // the last run's file

    const run = async (message = "Running.") => {
      await varnPage.end();
      written = null;
      $("download").hidden = true;
      $("save").hidden = true;
      status.textContent = message;
      await varnPage.start(() => Module.ccall("varncfg_run", "number", [], [], {async: true}));
    };

    const load = async file => {
      let bytes;
      try {
        bytes = new Uint8Array(await file.slice(0, 16).arrayBuffer());
      } catch (error) {
        Module.ccall("varncfg_unreadable", null, ["string", "string"], [file.name, error.message]);
        listing.className = "refusal";
        listing.textContent = Module.UTF8ToString(Module._varncfg_text());
        return;
      }
      const at = Module._malloc(bytes.length + 1), name = Module._malloc(file.name.length * 4 + 1);
      Module.HEAPU8.set(bytes, at);
      Module.stringToUTF8(file.name, name, file.name.length * 4 + 1);
      const good = Module._varncfg_load(name, at, bytes.length);
      Module._free(at);
      Module._free(name);
      const text = Module.UTF8ToString(Module._varncfg_text());
      listing.className = good ? "" : "refusal";
      listing.textContent = good ? file.name + ":\n" + text : text;
      if (!good) return;
      $("forget").hidden = false;
      await run("Running from the keys of " + file.name + ".");
    };

    varnPage.takeCodes(Module.UTF8ToString(Module._varn_taken_codes()));
    varnPage.setUp({
      onEnded(code, message) {
        status.textContent = message ? message : "Ended (status " + code + ").";
      },
      onFile(name, bytes) {
        written = bytes;
        const link = $("download");
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
        link.download = name;
        link.hidden = false;
        $("save").hidden = !window.showDirectoryPicker;
        status.textContent = name + " is written: download it, or save it into the TSR's folder.";
      },
    });

    $("restart").addEventListener("click", () => run());
    $("open").addEventListener("change", event => {
      if (event.target.files.length) load(event.target.files[0]);
      event.target.value = "";
    });
    $("forget").addEventListener("click", () => {
      Module._varncfg_forget();
      listing.textContent = "";
      $("forget").hidden = true;
      run();
    });
    $("save").addEventListener("click", async () => {
      try {
        const folder = await window.showDirectoryPicker({mode: "readwrite"});
        const handle = await folder.getFileHandle("VARN_FAL.CFG", {create: true});
        const out = await handle.createWritable();
        await out.write(written);
        await out.close();
        status.textContent = "Saved VARN_FAL.CFG into " + folder.name + ".";
      } catch (error) {
        if (error.name !== "AbortError") status.textContent = "Not saved: " + error.message;
      }
    });
    document.addEventListener("dragover", event => {
      event.preventDefault();
      document.body.classList.add("dropping");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
    document.addEventListener("drop", event => {
      event.preventDefault();
      document.body.classList.remove("dropping");
      if (event.dataTransfer.files.length) load(event.dataTransfer.files[0]);
    });
    run();
  },
};
