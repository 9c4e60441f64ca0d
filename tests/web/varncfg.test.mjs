// varncfg in Debian's chromium: a whole run typed by key code, its download byte for byte;
// the screens against the window's pictures; a loaded file's listing and refusal as --show
// gives them, and a run from its keys.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serveSite, launchChromium, cannotRun, sourceDir, readScreen, readPicture,
         firstDifference } from "./harness.mjs";

const why = cannotRun();
// Skipped with the reason where the machine cannot run a browser; run otherwise.
const run = why ? {skip: why} : {};
const nativeVarncfg = process.env.VARN_NATIVE_VARNCFG || path.join(sourceDir, "build-ci/config/varncfg");
let site, browser;

before(async () => {
  if (why) return;
  site = await serveSite({"/pictures/title.png": path.join(sourceDir, "docs/pictures/title.png"),
                          "/pictures/hat_review.png": path.join(sourceDir, "docs/pictures/hat_review.png")});
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
  if (site) site.close();
});

async function openVarncfg(viewport = {width: 1400, height: 700}, deviceScaleFactor = 1) {
  const context = await browser.newContext({viewport, deviceScaleFactor, acceptDownloads: true});
  // A folder picker that keeps what is written into the folder it gives.
  await context.addInitScript(() => {
    window.savedFiles = {};
    window.showDirectoryPicker = async () => ({
      name: "TSR",
      getFileHandle: async name => ({
        createWritable: async () => {
          const bytes = [];
          return {write: async data => bytes.push(...data), close: async () => { window.savedFiles[name] = bytes; }};
        },
      }),
    });
  });
  context.setDefaultTimeout(15000);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(site.url + "/varncfg.html");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running"));
  await settle(page);
  return {page, context, errors};
}

// The program has drawn what the keys so far asked for: it waits again and the page is idle.
async function settle(page) {
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => setTimeout(r, 60))));
}

async function press(page, codes) {
  if (process.env.VARN_TRACE) console.error("press", codes.join(" "), Date.now() % 100000);
  for (const code of codes) {
    await page.keyboard.press(code);
    await settle(page);
  }
}

async function assertScreenIs(page, name) {
  const screen = await readScreen(page);
  const difference = firstDifference(screen.art, await readPicture(page, `/pictures/${name}.png`));
  if (difference) assert.fail(`${name}: ${difference}`);
  assert.equal(screen.off, 0, `${screen.off} pixels off the whole-number scale or the black border`);
  return screen;
}

// A keypad digit as it arrives with the host's Num Lock on. (playwright's own keypad keys
// arrive as with Num Lock off: Numpad1 as End.)
async function keypadDigit(page, digit) {
  const cdp = await page.context().newCDPSession(page);
  const key = {code: `Numpad${digit}`, key: String(digit), windowsVirtualKeyCode: 96 + digit, location: 3};
  await cdp.send("Input.dispatchKeyEvent", {type: "keyDown", text: String(digit), ...key});
  await cdp.send("Input.dispatchKeyEvent", {type: "keyUp", ...key});
  await cdp.detach();
  await settle(page);
}

function record(scans, tolerance) {
  return Buffer.from([...scans.map(scan => scan + 128), tolerance, 13, 10]);
}

async function download(page) {
  await page.waitForSelector("#download:not([hidden])");
  const [file] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  assert.equal(file.suggestedFilename(), "VARN_FAL.CFG");
  return fs.readFileSync(await file.path());
}

test("the title and the hat review are the window's pictures, at whole scales", run, async () => {
  for (const [viewport, ratio] of [[{width: 1400, height: 700}, 1], [{width: 1000, height: 600}, 1.5],
                                   [{width: 1700, height: 900}, 2]]) {
    const {page, context, errors} = await openVarncfg(viewport, ratio);
    const screen = await assertScreenIs(page, "title");
    // The most whole device pixels a dot that fit beside the listing.
    assert.equal(screen.scale, Math.max(1, Math.min(Math.floor(screen.width / 720), Math.floor(screen.height / 400))));
    await press(page, ["Space", "Space"]);
    await assertScreenIs(page, "hat_review");
    // A larger window: the program, still waiting, is drawn again at the new scale.
    await page.setViewportSize({width: viewport.width * 2, height: viewport.height * 2});
    await settle(page);
    const larger = await assertScreenIs(page, "hat_review");
    assert.ok(larger.scale > screen.scale, `scale ${larger.scale} after ${screen.scale}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("a whole run typed by key code gives the terminal's bytes", run, async () => {
  const {page, context, errors} = await openVarncfg();
  await press(page, ["Space", "Space", "KeyY"]);
  // The ten hat events: Scroll Lock, keypad keys, Shift+A, the null key, digits, F1, Tab.
  await press(page, ["ScrollLock", "Numpad7", "Numpad0", "NumpadDecimal", "Shift+KeyA", "F12",
                     "Digit7", "Slash", "F1", "Tab"]);
  await press(page, ["KeyN", "KeyY", "Equal", "F5", "KeyN"]);
  // The tolerance question: only the cursor's two scan lines in one cell change as it blinks.
  const first = (await readScreen(page)).art;
  let blinked = null;
  for (let i = 0; i < 20 && !blinked; ++i) {
    await page.waitForTimeout(50);
    const now = (await readScreen(page)).art;
    if (now !== first) blinked = now;
  }
  assert.ok(blinked, "the cursor should blink");
  const rows = first.split("\n"), other = blinked.split("\n");
  const changed = rows.map((line, y) => line !== other[y] ? y : -1).filter(y => y >= 0);
  assert.equal(changed.length, 2);
  assert.deepEqual(changed.map(y => y % 16), [14, 15]);
  const columns = [...rows[changed[0]]].map((c, x) => c !== other[changed[0]][x] ? x : -1).filter(x => x >= 0);
  assert.equal(columns.length, 9, "the underline is the cell's nine dots wide");
  assert.equal(columns[0] % 9, 0);
  // The four cells that end with the cursor's, on and off, as the window draws them.
  const crop = art => art.split("\n").slice(changed[0] - 14, changed[0] + 2)
      .map(line => line.slice(columns[0] - 27, columns[0] + 9) + "\n").join("");
  const fixture = fs.readFileSync(path.join(sourceDir, "tests/fixtures/window/tolerance_cursor.pixels"), "utf8");
  assert.ok([crop(first) + "\n" + crop(blinked), crop(blinked) + "\n" + crop(first)].includes(fixture),
            "the cursor as the window draws it (tests/fixtures/window/tolerance_cursor.pixels)");
  // The tolerance on the keypad with Num Lock on, after a Backspace.
  await keypadDigit(page, 9);
  await press(page, ["Backspace"]);
  await keypadDigit(page, 1);
  await keypadDigit(page, 2);
  await press(page, ["NumpadEnter"]);
  await press(page, ["KeyX"]);
  if (process.env.VARN_TRACE) await page.screenshot({path: "/tmp/run_end.png"});
  await page.waitForFunction(() => document.getElementById("status").textContent === "Ended (status 0).");
  const bytes = await download(page);
  assert.deepEqual(bytes, record([70, 71, 82, 83, 30, 0, 8, 53, 59, 15, 13, 63], 12));
  // Saved into a folder too, where the browser can.
  await page.click("#save");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Saved VARN_FAL.CFG into TSR.");
  assert.deepEqual(Buffer.from(await page.evaluate(() => window.savedFiles["VARN_FAL.CFG"])), bytes);
  assert.deepEqual(errors, []);
  await context.close();
});

// What the native program says of the same bytes, run as --show would be in a folder with
// the file under its own name.
function nativeShow(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "varn-web-"));
  try {
    fs.writeFileSync(path.join(dir, "VARN_FAL.CFG"), bytes);
    const run = spawnSync(nativeVarncfg, ["--show", "--raw", "VARN_FAL.CFG"], {cwd: dir, encoding: "utf8"});
    return {status: run.status, stdout: run.stdout, stderr: run.stderr.trimEnd()};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test("a loaded file: --show's listing, --show's refusals, and a run from its keys", run, async () => {
  const {page, context, errors} = await openVarncfg();
  const good = record([30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 49, 70], 9);
  const bad = [good.subarray(0, 14), Buffer.concat([good, Buffer.from("x")]),
               Buffer.from([...good.subarray(0, 12), 2, 13, 10])];
  const haveNative = fs.existsSync(nativeVarncfg);
  for (const bytes of bad) {
    await page.setInputFiles("#open", {name: "VARN_FAL.CFG", mimeType: "application/octet-stream", buffer: bytes});
    await page.waitForSelector("#listing.refusal");
    const said = await page.textContent("#listing");
    assert.match(said, /^varncfg: 'VARN_FAL\.CFG' is not a configuration file: /);
    if (haveNative) assert.equal(said, nativeShow(bytes).stderr);
    await page.evaluate(() => { document.getElementById("listing").className = ""; });
  }
  // Dropped onto the page rather than picked.
  await page.evaluate(bytes => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], "VARN_FAL.CFG"));
    document.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, Array.from(good));
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running from"));
  await settle(page);
  const listing = await page.textContent("#listing");
  if (haveNative) assert.equal(listing, "VARN_FAL.CFG:\n" + nativeShow(good).stdout);
  // No change but the tolerance: the file's keys come back.
  await press(page, ["Space", "Space", "KeyN", "KeyN", "Digit5", "Enter", "KeyX"]);
  assert.deepEqual(await download(page), record([30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 49, 70], 5));
  assert.deepEqual(errors, []);
  await context.close();
});

test("the page keeps the program's keys from the browser while it runs", run, async () => {
  const {page, context} = await openVarncfg();
  const kept = await page.evaluate(() => {
    const out = {};
    for (const [code, key, extra] of [["F1", "F1"], ["F5", "F5"], ["Tab", "Tab"], ["Backspace", "Backspace"],
                                      ["KeyF", "f", {altKey: true}], ["F12", "F12"], ["MetaLeft", "Meta"]]) {
      const event = new KeyboardEvent("keydown", {code, key, bubbles: true, cancelable: true, ...extra});
      document.dispatchEvent(event);
      out[code] = event.defaultPrevented;
    }
    return out;
  });
  assert.deepEqual(kept, {F1: true, F5: true, Tab: true, Backspace: true, KeyF: true, F12: true, MetaLeft: false});
  await context.close();
});
