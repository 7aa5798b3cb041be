// What the page's tests share: the site served on 127.0.0.1 as a plain static host (no
// isolation headers: the page's service worker must give them), and Debian's Chromium
// headless driven by puppeteer-core.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { createRequire } from "node:module";
import path from "node:path";

// The driver is the one pinned in web/package-lock.json, installed in web/node_modules.
const puppeteer = createRequire(new URL("../../web/package.json", import.meta.url))("puppeteer-core");

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".svg": "image/svg+xml", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".txt": "text/plain; charset=utf-8", ".png": "image/png",
};

export function ServeSite(site) {
  const root = path.resolve(site);
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let file = path.resolve(root, "." + decodeURIComponent(url.pathname));
    // Nothing outside the site is ever served, whatever the address says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = path.join(file, "index.html");
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] ?? "application/octet-stream",
                                "Cache-Control": "no-cache" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
  }));
}

// A browser with a profile of its own, removed when it closes; or, given a profile folder, one
// that keeps what it stores there for the next browser started on it.
export async function LaunchBrowser({ profile: kept = null } = {}) {
  const profile = kept ?? mkdtempSync(path.join(tmpdir(), "zelvik-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium", args,
                                           headless: true, protocolTimeout: 240000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    if (!kept) rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page and waits until the service worker has made it cross-origin isolated.
export async function OpenPage(browser, url, viewport = { width: 1280, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(url, { waitUntil: "load" });
  // The first visit loads the page once more, under the worker's headers.
  const until = Date.now() + 60000;
  for (;;) {
    const ready = await page.evaluate(() => window.crossOriginIsolated && document.readyState === "complete")
      .catch(() => false);
    if (ready) return page;
    if (Date.now() > until) throw new Error("the page did not become cross-origin isolated");
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
