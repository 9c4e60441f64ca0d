// What the browser tests and the bench share: the built site served from 127.0.0.1, Debian's
// chromium driven by playwright-core (never a browser of playwright's own), and the page's
// screen read back as VGA palette numbers.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
export const siteDir = process.env.VARN_SITE || path.join(sourceDir, "build-web/site");
export const chromiumPath = process.env.VARN_CHROMIUM || "/usr/bin/chromium";

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".css": "text/css", ".png": "image/png"};

// A static server for the site, as any host of the folder would serve it; `extra` maps
// further paths onto files (the pictures the screens are compared with).
export async function serveSite(extra = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = extra[name] || path.join(siteDir, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
      response.end(data);
    });
  });
  await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
  return {url: `http://127.0.0.1:${server.address().port}`, close: () => server.close()};
}

export async function launchChromium() {
  // As root (CI) chromium's sandbox cannot start.
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({executablePath: chromiumPath, headless: true, args});
}

// Why the machine cannot run the browser tests, or null.
export function cannotRun() {
  if (!fs.existsSync(chromiumPath)) return `no chromium at ${chromiumPath}`;
  if (!fs.existsSync(path.join(siteDir, "varncfg.wasm")))
    return `no site at ${siteDir} (./build.sh web builds it)`;
  return null;
}

// Run in the page: RGBA bytes as one VGA palette digit a pixel ('?' for any other colour),
// one line a row.
function artInPage(rgba, width, x0, y0, w, h, scale) {
  const palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                   0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                   0xFFFF55, 0xFFFFFF];
  const digits = new Map(palette.map((rgb, i) => [rgb, "0123456789ABCDEF"[i]]));
  const lines = [];
  for (let y = 0; y < h; ++y) {
    let line = "";
    for (let x = 0; x < w; ++x) {
      const i = ((y0 + y * scale) * width + x0 + x * scale) * 4;
      line += digits.get((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) || "?";
    }
    lines.push(line);
  }
  return lines.join("\n") + "\n";
}

// The page's screen: the whole-number scale and placement of the 720x400 picture on the
// canvas, the picture at scale 1 as palette digits (every dot's top-left device pixel), and
// how many device pixels break the rules (a dot not all one colour, a border not black).
export async function readScreen(page) {
  return page.evaluate(artSource => {
    const art = new Function("return " + artSource)();
    const canvas = document.getElementById("screen");
    const {width, height} = canvas;
    const rgba = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const scale = Math.max(1, Math.min(Math.floor(width / 720), Math.floor(height / 400)));
    const left = Math.max(0, Math.floor((width - 720 * scale) / 2));
    const top = Math.max(0, Math.floor((height - 400 * scale) / 2));
    let off = 0;
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        if (x < left || y < top || x >= left + 720 * scale || y >= top + 400 * scale) {
          off += rgba[i] || rgba[i + 1] || rgba[i + 2] ? 1 : 0;
          continue;
        }
        const j = ((top + (y - top) - (y - top) % scale) * width + x - (x - left) % scale) * 4;
        off += rgba[i] !== rgba[j] || rgba[i + 1] !== rgba[j + 1] || rgba[i + 2] !== rgba[j + 2] ? 1 : 0;
      }
    return {width, height, scale, left, top, off,
            art: art(rgba, width, left, top, Math.min(720, width), Math.min(400, height), scale)};
  }, artInPage.toString());
}

// A picture file the server has, decoded by the page, as palette digits.
export async function readPicture(page, url) {
  return page.evaluate(async ([url, artSource]) => {
    const art = new Function("return " + artSource)();
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, image.width, image.height).data;
    return art(rgba, image.width, 0, 0, image.width, image.height, 1);
  }, [url, artInPage.toString()]);
}

// The first differing line of two pictures as palette digits, for a failure message.
export function firstDifference(got, want) {
  const a = got.split("\n"), b = want.split("\n");
  const row = a.findIndex((line, i) => line !== b[i]);
  if (row < 0) return null;
  return `pixel row ${row} differs\n got ${a[row]}\nwant ${b[row]}`;
}
