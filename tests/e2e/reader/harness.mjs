// Shared by the reader browser tests and the stage benchmark: builds the
// harness page, serves it on loopback and opens it in Debian's Chromium.
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync } from "node:fs";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { build } from "vite";
import { chromium } from "playwright-core";
import CDP from "chrome-remote-interface";
import { CHROMIUM_ARGS, freePort } from "../support/browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".ttf": "font/ttf",
  ".txt": "text/plain",
  ".mp3": "audio/mpeg",
};

export { CHROMIUM_ARGS };

export async function buildHarness(outDir, configFile = path.join(here, "vite.config.mjs")) {
  await build({ configFile, build: { outDir } });
}

function serve(outDir) {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const file = path.join(outDir, path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, ""));
    if (!file.startsWith(outDir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const settle = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitForHarness(evaluate, global) {
  for (let i = 0; i < 300; i++) {
    if (await evaluate((g) => window[g] !== undefined, global).catch(() => false)) break;
    await settle(100);
  }
  await evaluate((g) => window[g].ready, global);
}

/** Debian's Chromium through Playwright. */
async function openChromium(url, { width, height, global }) {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_ARGS });
  const page = await browser.newPage({ viewport: { width, height } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  const evaluate = (fn, arg) => page.evaluate(fn, arg);
  await waitForHarness(evaluate, global);
  return {
    engine: "chromium",
    version: browser.version(),
    page,
    errors,
    evaluate,
    screenshot: (file, clip) => page.screenshot({ path: file, clip }),
    close: () => browser.close(),
  };
}

/**
 * Qt WebEngine, the host's web view (Chromium 102 in Qt 6.4): a bare window of
 * our own, compiled here, driven over the DevTools protocol since Playwright
 * cannot attach to it.
 */
async function openQtWebEngine(url, { width, height, global }) {
  const dir = mkdtempSync(path.join(tmpdir(), "nurvela-stage-webview-"));
  const exe = path.join(dir, "stage-webview");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "Qt6WebEngineWidgets", "Qt6Widgets"], {
    encoding: "utf8",
  });
  execFileSync("g++", [
    "-std=c++17",
    "-fPIC",
    path.join(here, "webview", "main.cpp"),
    ...flags.trim().split(/\s+/),
    "-o",
    exe,
  ]);
  const port = await freePort();
  const child = spawn(exe, [url, String(width), String(height)], {
    stdio: "ignore",
    env: {
      ...process.env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_DISABLE_SANDBOX: "1",
      QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu",
      ...(process.env.DISPLAY ? {} : { QT_QPA_PLATFORM: "offscreen" }),
    },
  });
  let client = null;
  try {
    for (let i = 0; i < 300 && !client; i++) {
      await settle(100);
      const targets = await CDP.List({ host: "127.0.0.1", port }).catch(() => []);
      const target = targets.find((t) => t.type === "page" && t.url.startsWith(url));
      if (target) client = await CDP({ host: "127.0.0.1", port, target });
    }
    if (!client) throw new Error("Qt WebEngine page never appeared");
    const { Runtime, Page } = client;
    const errors = [];
    await Runtime.enable();
    Runtime.exceptionThrown(({ exceptionDetails }) => errors.push(exceptionDetails.text));
    const evaluate = async (fn, arg) => {
      const { result, exceptionDetails } = await Runtime.evaluate({
        expression: `(${fn.toString()})(${arg === undefined ? "" : JSON.stringify(arg)})`,
        awaitPromise: true,
        returnByValue: true,
      });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
      return result.value;
    };
    await waitForHarness(evaluate, global);
    // The user agent names the embedded Chromium (the product is our program's name).
    const product = await evaluate(() => navigator.userAgent);
    return {
      engine: "qt",
      version: product,
      page: null,
      errors,
      evaluate,
      async screenshot(file, clip) {
        const { data } = await Page.captureScreenshot({ format: "png", clip: { ...clip, scale: 1 } });
        await writeFile(file, Buffer.from(data, "base64"));
      },
      async close() {
        await client.close();
        child.kill();
        await rm(dir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    child.kill();
    throw e;
  }
}

/**
 * Builds, serves and opens a harness page in "chromium" or "qt"; returns { evaluate, page, close, ... }.
 * By default the verse stage; other pages give their Vite config, page and global.
 */
export async function openHarness({
  engine = "chromium",
  width = 1280,
  height = 800,
  files = {},
  config = path.join(here, "vite.config.mjs"),
  html = "stage.html",
  global = "stageHarness",
} = {}) {
  // Outside the work tree: built files are neither linted nor committed.
  const outDir = mkdtempSync(path.join(tmpdir(), "nurvela-stage-harness-"));
  await buildHarness(outDir, config);
  for (const [name, body] of Object.entries(files)) {
    await mkdir(path.dirname(path.join(outDir, name)), { recursive: true });
    await writeFile(path.join(outDir, name), body);
  }
  const server = await serve(outDir);
  const { port } = server.address();
  const url = `http://127.0.0.1:${port}/${html}`;
  try {
    const h = await (engine === "qt" ? openQtWebEngine : openChromium)(url, { width, height, global });
    return {
      ...h,
      version: await h.version,
      async close() {
        await h.close();
        await new Promise((r) => server.close(r));
        await rm(outDir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    server.close();
    throw e;
  }
}
