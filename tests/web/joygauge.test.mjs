// joygauge in Debian's chromium with a game pad injected into the page: the markers follow
// the pad and show as the window draws them, a page without pads shows them at rest, and F1
// ends the run.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { serveSite, launchChromium, cannotRun, sourceDir, readScreen, readPicture,
         firstDifference } from "./harness.mjs";

const why = cannotRun();
const run = why ? {skip: why} : {};
let site, browser;

before(async () => {
  if (why) return;
  site = await serveSite({"/pictures/joygauge.png": path.join(sourceDir, "docs/pictures/joygauge.png")});
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
  if (site) site.close();
});

// The pad axis that reads as game-port value v (0..255), in the middle of its range.
function axisFor(v) {
  const sdl = v * 256 - 32768 + 128;
  return sdl / (sdl < 0 ? 32768 : 32767);
}

// navigator.getGamepads answers with window.testPads from before the program starts.
async function openJoygauge(pads) {
  const context = await browser.newContext({viewport: {width: 1000, height: 600}});
  context.setDefaultTimeout(15000);
  await context.addInitScript(initial => {
    window.testPads = initial;
    navigator.getGamepads = () => window.testPads.map(
        (pad, index) => pad && {index, id: "test pad", connected: true, mapping: "standard",
                                axes: pad.axes, buttons: [], timestamp: performance.now()});
  }, pads);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(site.url + "/joygauge.html");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running"));
  return {page, context, errors};
}

async function frames(page, n = 4) {
  await page.evaluate(n => new Promise(resolve => {
    const next = left => left ? requestAnimationFrame(() => next(left - 1)) : resolve();
    next(n);
  }), n);
}

const still = [92, 164, 200, 40].map(axisFor);

test("the markers follow an injected pad and show as the window draws them", run, async () => {
  const {page, context, errors} = await openJoygauge([{axes: [0, 0, 0, 0]}]);
  const picture = await readPicture(page, "/pictures/joygauge.png");
  await frames(page);
  const centred = (await readScreen(page)).art;
  assert.ok(firstDifference(centred, picture), "the pad at rest should not be the picture");
  // One pad feeds all four axes, as one stick does in the window.
  await page.evaluate(axes => { window.testPads[0].axes = axes; }, still);
  await frames(page);
  const moved = await readScreen(page);
  assert.equal(firstDifference(moved.art, picture), null, firstDifference(moved.art, picture));
  assert.equal(moved.off, 0);
  await page.evaluate(() => { window.testPads[0].axes = [-1, 1, 1, -1]; });
  await frames(page);
  assert.ok(firstDifference((await readScreen(page)).art, picture), "the markers should have moved");
  // Two pads: the second is joystick B.
  await page.evaluate(([a, b]) => { window.testPads = [{axes: a}, {axes: b}]; },
                      [[still[0], still[1], -1, -1], [still[2], still[3]]]);
  await frames(page);
  assert.equal(firstDifference((await readScreen(page)).art, picture), null);
  await page.keyboard.press("F1");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Ended (status 0).");
  const ended = await readScreen(page);
  assert.match(ended.art, /^[0\n]+$/, "F1 leaves a clear black screen");
  assert.deepEqual(errors, []);
  await context.close();
});

test("without a pad the markers rest, the page says why, and it can start again", run, async () => {
  const {page, context, errors} = await openJoygauge([]);
  await frames(page);
  assert.match(await page.textContent("#pads"), /only after one of its buttons has been pressed/);
  const resting = (await readScreen(page)).art;
  await page.keyboard.press("Shift+F1");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Ended (status 0).");
  await page.click("#restart");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running"));
  await frames(page);
  assert.equal(firstDifference((await readScreen(page)).art, resting), null);
  // A pad that turns up is taken at once.
  await page.evaluate(axes => {
    window.testPads = [{axes}];
    window.dispatchEvent(new Event("gamepadconnected"));
  }, still);
  await frames(page);
  assert.equal(firstDifference((await readScreen(page)).art, await readPicture(page, "/pictures/joygauge.png")), null);
  assert.deepEqual(errors, []);
  await context.close();
});
