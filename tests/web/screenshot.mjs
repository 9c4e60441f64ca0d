// The README's picture of varncfg in Chromium: the real page in Debian's chromium, with a
// file loaded (its listing beside the screen) at the hat review.
//
//   node tests/web/screenshot.mjs [out.png]     (default: docs/pictures/web_varncfg.png)
import path from "node:path";
import { serveSite, launchChromium, sourceDir } from "./harness.mjs";

const out = process.argv[2] || path.join(sourceDir, "docs/pictures/web_varncfg.png");
const site = await serveSite();
const browser = await launchChromium();
const page = await browser.newPage({viewport: {width: 1340, height: 560}});
await page.goto(site.url + "/varncfg.html");
await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running"));
const file = Buffer.from([30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 49, 70].map(s => s + 128).concat([3, 13, 10]));
await page.setInputFiles("#open", {name: "VARN_FAL.CFG", mimeType: "application/octet-stream", buffer: file});
await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Running from"));
for (const key of ["Space", "Space"]) {
  await page.keyboard.press(key);
  await page.waitForTimeout(100);
}
await page.screenshot({path: out});
await browser.close();
site.close();
console.log(`wrote ${out}`);
