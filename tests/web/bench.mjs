// What a page of the browser edition costs in Debian's chromium (headless): the CPU share
// of one core taken by the whole browser (every process it started, from /proc) and by the
// page's main thread (the browser's own task figures), while varncfg waits for a key at its
// title and at the tolerance question (blinking cursor), and while joygauge runs with no
// pad, with a pad held still and with a pad moving every frame. A blank page is the floor.
//
//   node tests/web/bench.mjs [seconds]
import fs from "node:fs";
import { chromium } from "playwright-core";
import { serveSite, chromiumPath, cannotRun } from "./harness.mjs";

const seconds = Number(process.argv[2] || 10);
const why = cannotRun();
if (why) {
  console.log(`web bench skipped: ${why}`);
  process.exit(0);
}
const ticks = 100;  // USER_HZ

function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(children.get(all[i]) || []));
  return all;
}

function cpuTicks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      sum += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch { /* gone */ }
  }
  return sum;
}

const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const server = await chromium.launchServer({executablePath: chromiumPath, headless: true, args});
const browser = await chromium.connect(server.wsEndpoint());
const site = await serveSite();

async function measure(name, setUp) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  await setUp(page, context);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const task = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find(m => m.name === "TaskDuration").value;
  await page.waitForTimeout(1000);  // past the start
  const pids = descendants(server.process().pid);
  const [cpu0, task0, t0] = [cpuTicks(pids), await task(), performance.now()];
  await new Promise(resolve => setTimeout(resolve, seconds * 1000));
  const [cpu1, task1, t1] = [cpuTicks(pids), await task(), performance.now()];
  const wall = (t1 - t0) / 1000;
  const browserShare = ((cpu1 - cpu0) / ticks) / wall * 100;
  const pageShare = (task1 - task0) / wall * 100;
  console.log(`${name.padEnd(42)} ${browserShare.toFixed(2).padStart(7)} % ${pageShare.toFixed(3).padStart(8)} %`);
  await context.close();
}

const running = page => page.waitForFunction(() =>
    document.getElementById("status").textContent.startsWith("Running"));
const pads = (page, moving) => page.addInitScript(moving => {
  navigator.getGamepads = () => {
    const t = performance.now() / 1000;
    const axes = moving ? [Math.sin(t * 3), Math.cos(t * 2), Math.sin(t), Math.cos(t * 5)] : [0.3, -0.4, 0.5, -0.6];
    return [{index: 0, id: "bench pad", connected: true, mapping: "standard", axes, buttons: [], timestamp: t}];
  };
}, moving);

console.log(`chromium ${browser.version()} headless, ${seconds} s each; share of one core`);
console.log(`${"".padEnd(42)} ${"browser".padStart(9)} ${"page task".padStart(10)}`);
await measure("blank page (the floor)", async page => page.goto("about:blank"));
await measure("varncfg waiting at its title", async page => {
  await page.goto(site.url + "/varncfg.html");
  await running(page);
});
await measure("varncfg at the tolerance question (cursor)", async page => {
  await page.goto(site.url + "/varncfg.html");
  await running(page);
  for (const key of ["Space", "Space", "KeyN", "KeyN", "Space"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(50);
  }
});
await measure("joygauge, no pad", async page => {
  await page.goto(site.url + "/joygauge.html");
  await running(page);
});
await measure("joygauge, a pad held still", async page => {
  await pads(page, false);
  await page.goto(site.url + "/joygauge.html");
  await running(page);
});
await measure("joygauge, a pad moving every frame", async page => {
  await pads(page, true);
  await page.goto(site.url + "/joygauge.html");
  await running(page);
});
await browser.close();
await server.close();
site.close();
