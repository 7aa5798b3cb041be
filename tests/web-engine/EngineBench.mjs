// Figures for the web engine against the command line (prints, asserts nothing):
//   node tests/web-engine/EngineBench.mjs SITE NATIVE_BUILD PICTURE...
// wasm size (and gzipped), the time until the engine's worker is ready, and wall and CPU time
// of one album from the pictures in the engine (all of Chromium's processes) and natively.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const [site, build, ...pictures] = process.argv.slice(2);
const work = mkdtempSync(path.join(tmpdir(), "zelvik-web-bench-"));
const source = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");

// CPU seconds of a process and all below it (utime + stime, children that ended included).
function TreeCpu(root) {
  const rows = execFileSync("ps", ["-e", "-o", "pid=,ppid="], { encoding: "utf8" }).trim().split("\n").map((l) => l.trim().split(/\s+/).map(Number));
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of rows) if (tree.has(ppid) && !tree.has(pid)) { tree.add(pid); grew = true; }
  }
  let ticks = 0;
  for (const pid of tree) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
    } catch { /* gone */ }
  }
  return ticks / 100;
}

const wasm = readFileSync(path.join(site, "zelvik-engine.wasm"));
console.log(`wasm: ${(wasm.length / 1e6).toFixed(2)} MB, gzipped ${(gzipSync(wasm, { level: 9 }).length / 1e6).toFixed(2)} MB`);

// The command line's wall and CPU time (its picture readers are its children: counted).
const [nativeWall, nativeCpu] = (() => {
  const out = execFileSync("bash", ["-c", `cd '${build}' && { /usr/bin/time -f '%e %U %S' ./zelvik-album build -o '${work}/native.gba' --quiet "$@" ; } 2>&1 >/dev/null | tail -1`, "_", ...pictures], { encoding: "utf8" });
  const [wall, user, system] = out.trim().split(/\s+/).map(Number);
  return [wall, user + system];
})();
console.log(`native: ${pictures.length} pictures, wall ${nativeWall.toFixed(2)} s, CPU ${nativeCpu.toFixed(2)} s (the program and its readers)`);

const server = spawn("python3", [path.join(source, "scripts/serve-web.py"), site, "--port", "0", "--quiet"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => server.stdout.once("data", (d) => resolve(String(d).trim())));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", `--user-data-dir=${mkdtempSync(path.join(work, "profile-"))}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");
let browser;
try {
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args });
  const page = await browser.newPage();
  const loadStart = performance.now();
  await page.goto(url + "engine-notices.txt");
  await page.evaluate(async (client) => {
    const { EngineClient } = await import(client);
    window.engine = new EngineClient("engine-worker.js");
    await window.engine.ready;
  }, url + "engine-client.js");
  console.log(`engine ready ${((performance.now() - loadStart) / 1000).toFixed(2)} s after the page was asked for (first load, empty cache)`);
  const files = pictures.map((p, i) => ({ id: i + 1, name: path.basename(p), data: readFileSync(p).toString("base64") }));
  await page.evaluate(async (files) => {
    for (const f of files) await window.engine.Add(f.id, f.name, Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)).buffer);
  }, files);
  const cpuBefore = TreeCpu(browser.process().pid);
  const webStart = performance.now();
  const written = await page.evaluate(async (n) => (await window.engine.Build(Array.from({ length: n }, (_, i) => i + 1), {}).answer).pictures, files.length);
  const webWall = (performance.now() - webStart) / 1000;
  const webCpu = TreeCpu(browser.process().pid) - cpuBefore;
  console.log(`web: ${written} pictures, wall ${webWall.toFixed(2)} s, CPU ${webCpu.toFixed(2)} s (all of Chromium's processes); ` +
              `${(webWall / nativeWall).toFixed(2)}x native wall, ${(webCpu / nativeCpu).toFixed(2)}x native CPU`);
} finally {
  await browser?.close();
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
