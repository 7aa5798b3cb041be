// The web page in Debian's Chromium, headless: its layout on a phone, its emulator against
// libmgba's screens, and albums it builds against the command line's bytes.
//   node PageTest.mjs   with ZELVIK_SITE (the built site), ZELVIK_BUILD (the native build
//   folder) and ZELVIK_ARTEFACTS (where screenshots are kept) in the environment.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { LaunchBrowser, OpenPage, ServeSite } from "./PageHarness.mjs";

const site = process.env.ZELVIK_SITE;
const build = process.env.ZELVIK_BUILD;
const artefacts = process.env.ZELVIK_ARTEFACTS ?? tmpdir();
const hasEngine = existsSync(path.join(site, "engine-worker.js"));
const work = mkdtempSync(path.join(tmpdir(), "zelvik-page-test-"));
let server;
let browser;

function Sha256(bytes) { return createHash("sha256").update(bytes).digest("hex"); }

// The command line's album from the same files and options (exit 3: built, some left out).
function NativeAlbum(name, files, options = []) {
  const out = path.join(work, name);
  const run = spawnSync(path.join(build, "zelvik-album"),
                        ["build", "-q", "--viewer", path.join(build, "viewer.bin"), "-o", out, "--name=MyAlbum", ...options, ...files]);
  assert.ok(run.status === 0 || run.status === 3, `zelvik-album build failed: ${run.stderr}`);
  return readFileSync(out);
}

let pictures;
before(async () => {
  const folder = path.join(work, "pictures");
  execFileSync(path.join(build, "make-sample-pictures"), [folder]);
  pictures = readdirSync(folder).sort().map((name) => path.join(folder, name));
  server = await ServeSite(site);
  browser = await LaunchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

test("on a 390 x 844 phone screen every control shows without scrolling sideways", async () => {
  const page = await OpenPage(browser, server.url, { width: 390, height: 844, isMobile: true, hasTouch: true,
                                                     deviceScaleFactor: 1 });
  // With an album built, the download and Play show too; the player's controls as after Play.
  if (hasEngine) assert.ok((await PageAlbum(page, [pictures[0]], async () => {})).sha256, "no album was built");
  await page.evaluate(() => { document.getElementById("player").hidden = false; });
  const layout = await page.evaluate(() => {
    const controls = [...document.querySelectorAll("button, select, input, a, label.button, canvas")];
    const outside = controls.filter((element) => {
      const box = element.getBoundingClientRect();
      const hiddenInput = element.matches('input[type="file"]');
      return !hiddenInput && element.offsetParent !== null && (box.left < 0 || box.right > window.innerWidth + 0.5);
    }).map((element) => element.id || element.textContent.trim() || element.outerHTML.slice(0, 60));
    return { scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth, outside,
             ids: ["add-pictures", "picture-list", "rom-size", "build", "download", "play", "screen"]
                    .filter((id) => !document.getElementById(id)) };
  });
  mkdirSync(artefacts, { recursive: true });
  await page.screenshot({ path: path.join(artefacts, "page-390x844.png"), fullPage: true });
  assert.deepEqual(layout.ids, [], "stable ids missing");
  assert.equal(layout.scrollWidth, layout.innerWidth, "the page scrolls sideways");
  assert.deepEqual(layout.outside, [], "controls outside the screen");

  // Every control is reached with the Tab key alone.
  const reached = new Set();
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press("Tab");
    reached.add(await page.evaluate(() => document.activeElement?.id || document.activeElement?.dataset.key || ""));
  }
  const unreached = ["add-pictures", "add-folder", "picture-list", "move-top", "delete-selected", "shape", "colour",
                     "dither", "best", "padding", "rom-size", "album-name", "screen", "A", "Start", "close-player"]
                      .filter((id) => !reached.has(id));
  assert.deepEqual(unreached, [], "controls the keyboard does not reach");
  await page.close();
});

// Waits until the emulator's frame stays the same for half a second, and gives it as RGB.
async function SettledScreen(page) {
  let last = null;
  for (let tries = 0; tries < 60; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const rgba = Buffer.from(await page.evaluate(async () => {
      const frame = await window.zelvikPage.ScreenPixels();
      return Array.from(frame.data);
    }));
    const rgb = Buffer.alloc((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgba.copy(rgb, j, i, i + 3);
    if (last && last.equals(rgb)) return rgb;
    last = rgb;
  }
  throw new Error("the emulator's screen never settled");
}

function DifferentPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}

test("Play shows the sheet and, after A, the first picture as libmgba does", async () => {
  const albumBytes = NativeAlbum("play.gba", pictures.slice(0, 5));
  const albumFile = path.join(work, "play.gba");
  execFileSync(path.join(build, "tests", "web", "EmulatorScreens"), [albumFile, path.join(work, "libmgba")]);
  const sheet = readFileSync(path.join(work, "libmgba-sheet.rgb"));
  const picture = readFileSync(path.join(work, "libmgba-picture.rgb"));
  assert.notEqual(DifferentPixels(sheet, picture), 0, "the sheet and the picture should differ");

  const page = await OpenPage(browser, server.url, { width: 1280, height: 900, hasTouch: true });
  // With the engine the album is built in the page and started by its Play button; without,
  // the command line's album is played the same way.
  if (hasEngine) {
    const built = await PageAlbum(page, pictures.slice(0, 5), async () => {});
    assert.equal(built.sha256, Sha256(albumBytes), built.said);
    await page.click("button#play");
  } else {
    await page.evaluate(async (bytes) => window.zelvikPage.PlayAlbum(new Uint8Array(bytes).buffer), [...albumBytes]);
  }
  const shownSheet = await SettledScreen(page);
  writeFileSync(path.join(artefacts, "page-sheet.rgb"), shownSheet);
  assert.equal(DifferentPixels(shownSheet, sheet), 0, "the sheet differs from libmgba's");

  // A, by the keyboard on the screen (X is A).
  await page.focus("canvas#screen");
  await page.keyboard.down("x");
  await new Promise((resolve) => setTimeout(resolve, 150));
  await page.keyboard.up("x");
  const shownPicture = await SettledScreen(page);
  writeFileSync(path.join(artefacts, "page-picture.rgb"), shownPicture);
  assert.equal(DifferentPixels(shownPicture, picture), 0, "the first picture differs from libmgba's");
  await page.screenshot({ path: path.join(artefacts, "page-playing.png"), fullPage: true });

  // The save the viewer writes stays in the browser: played again after a reload, the album
  // opens where it was left, not on the sheet.
  // Right, by a finger on the touch button.
  const right = await (await page.$('#player button[data-key="Right"]')).boundingBox();
  await page.touchscreen.touchStart(right.x + right.width / 2, right.y + right.height / 2);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await page.touchscreen.touchEnd();
  const second = await SettledScreen(page);
  assert.notEqual(DifferentPixels(second, picture), 0, "Right did not go to the next picture");
  await page.click("#close-player");
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.crossOriginIsolated && !!window.zelvikPage);
  await page.evaluate(async (bytes) => window.zelvikPage.PlayAlbum(new Uint8Array(bytes).buffer), [...albumBytes]);
  const reopened = await SettledScreen(page);
  assert.notEqual(DifferentPixels(reopened, sheet), 0, "the album opened on the sheet: its save was not kept");
  await page.close();
});

// The album the page offers for download, built from files given through input#add-pictures
// with the options set as a person would: its SHA-256, and what the page says.
async function PageAlbum(page, files, setOptions) {
  await page.waitForFunction(() => document.getElementById("engine-status").textContent.startsWith("Ready"),
                             { timeout: 120000 });
  await setOptions(page);
  const input = await page.$("input#add-pictures");
  await input.uploadFile(...files);
  await page.waitForFunction((count) => document.querySelectorAll("#picture-list li").length +
                                          document.querySelectorAll("#not-added-list li").length >= count,
                             { timeout: 120000 }, files.length);
  await page.click("button#build");
  await page.waitForFunction(() => !document.getElementById("download").hidden ||
                                     document.getElementById("build-result").textContent.startsWith("No album"),
                             { timeout: 240000 });
  return page.evaluate(async () => {
    const link = document.getElementById("download");
    const said = document.getElementById("not-added").innerText + "\n" + document.getElementById("build-result").innerText;
    if (link.hidden) return { sha256: null, said };
    const bytes = await (await fetch(link.href)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return { sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""), said,
             name: link.download };
  });
}

const kBuilds = [
  { name: "defaults", files: [0, 1, 2, 3], options: [], set: async () => {} },
  { name: "Best, a 2 MB cartridge, padded to 128 KB", files: [1, 4, 5], options: ["--best", "--size", "2", "--pad=128k"],
    set: async (page) => {
      await page.click("button#best");
      await page.select("select#rom-size", "2");
      await page.select("select#padding", "128k");
    } },
];

for (const { name, files, options, set } of kBuilds) {
  test(`the page's album equals the command line's: ${name}`, { skip: !hasEngine && "the site has no engine" },
       async () => {
    const chosen = files.map((i) => pictures[i]);
    const expected = Sha256(NativeAlbum("native.gba", chosen, options));
    const page = await OpenPage(browser, server.url);
    const built = await PageAlbum(page, chosen, set);
    assert.equal(built.sha256, expected, built.said);
    assert.equal(built.name, "MyAlbum.gba");
    await page.close();
  });
}

// Cut in its header, a JPEG is left out; cut in its pixels, it is kept as far as it decodes and
// named damaged, as the command line does.
const kDamaged = [
  { name: "cut in its header", keep: (length) => 200 },
  { name: "cut in its pixels", keep: (length) => Math.floor(length / 3) },
];

for (const { name, keep } of kDamaged) {
  test(`a damaged picture (${name}) is named with its reason and the rest is built`,
       { skip: !hasEngine && "the site has no engine" }, async () => {
    const whole = readFileSync(pictures.find((file) => file.endsWith(".jpg")));
    const damaged = path.join(work, "damaged.jpg");
    writeFileSync(damaged, whole.subarray(0, keep(whole.length)));
    const chosen = [pictures[1], damaged, pictures[2]];
    const expected = Sha256(NativeAlbum("native-damaged.gba", chosen));
    const page = await OpenPage(browser, server.url);
    const built = await PageAlbum(page, chosen, async () => {});
    assert.match(built.said, /damaged\.jpg: \S/, "the page does not name the damaged picture with a reason");
    assert.equal(built.sha256, expected, built.said);
    await page.close();
  });
}

test("Cancel stops a build with no album, and the next build is whole", { skip: !hasEngine && "the site has no engine" },
     async () => {
  const chosen = [...pictures, ...pictures, ...pictures];
  const page = await OpenPage(browser, server.url);
  await page.waitForFunction(() => document.getElementById("engine-status").textContent.startsWith("Ready"),
                             { timeout: 120000 });
  await (await page.$("input#add-pictures")).uploadFile(...chosen);
  await page.waitForFunction((count) => document.querySelectorAll("#picture-list li").length === count,
                             { timeout: 120000 }, chosen.length);
  await page.click("button#build");
  await page.waitForFunction(() => document.getElementById("build-step").textContent.startsWith("picture"),
                             { timeout: 120000 });
  await page.click("button#cancel-build");
  await page.waitForFunction(() => document.getElementById("build-result").textContent !== "", { timeout: 60000 });
  const cancelled = await page.evaluate(() => ({ said: document.getElementById("build-result").textContent,
                                                 download: !document.getElementById("download").hidden }));
  assert.match(cancelled.said, /cancelled/);
  assert.equal(cancelled.download, false, "a cancelled build offers an album");
  await page.click("button#build");
  await page.waitForFunction(() => !document.getElementById("download").hidden, { timeout: 240000 });
  const sha256 = await page.evaluate(async () => {
    const bytes = await (await fetch(document.getElementById("download").href)).arrayBuffer();
    return Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0")).join("");
  });
  assert.equal(sha256, Sha256(NativeAlbum("native-after-cancel.gba", chosen)));
  await page.close();
});

test("files dropped on the list are added in the order dropped", { skip: !hasEngine && "the site has no engine" },
     async () => {
  const page = await OpenPage(browser, server.url);
  await page.waitForFunction(() => document.getElementById("engine-status").textContent.startsWith("Ready"),
                             { timeout: 120000 });
  const dropped = [pictures[2], pictures[0]].map((file) => ({ name: path.basename(file), bytes: [...readFileSync(file)] }));
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of files) transfer.items.add(new File([new Uint8Array(bytes)], name));
    const list = document.getElementById("picture-list");
    list.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    list.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, dropped);
  await page.waitForFunction(() => document.querySelectorAll("#picture-list li").length === 2, { timeout: 60000 });
  const names = await page.$$eval("#picture-list .name", (items) => items.map((item) => item.firstChild.textContent));
  assert.deepEqual(names, dropped.map((file) => file.name));
  await page.close();
});

test("the About page names the emulator's licence and source, and the libraries' notices", async () => {
  const page = await OpenPage(browser, `${server.url}about.html`);
  const about = await page.evaluate(async () => ({
    text: document.body.innerText,
    links: [...document.querySelectorAll("a")].map((link) => link.getAttribute("href")),
    licence: await fetch("mgba/LICENSE.txt").then((response) => response.text()),
  }));
  assert.match(about.text, /Mozilla Public License 2\.0/);
  assert.ok(about.links.includes("mgba/LICENSE.txt") && about.links.some((link) => link.includes("github.com/thenick775/mgba")));
  assert.match(about.licence, /Mozilla Public License Version 2\.0/);
  if (hasEngine) await page.waitForFunction(() => !document.getElementById("engine-notices").textContent.startsWith("("));
  await page.close();
});

test("once loaded the page works offline, isolated by its service worker", async () => {
  const page = await OpenPage(browser, server.url);
  // The worker keeps the site's files when it is installed.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const cache = await caches.open((await caches.keys())[0]);
    for (let tries = 0; tries < 100 && !(await cache.match("mgba/mgba.wasm")); ++tries)
      await new Promise((resolve) => setTimeout(resolve, 100));
  });
  server.close();
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  const shown = await page.evaluate(() => ({
    isolated: window.crossOriginIsolated,
    controls: ["add-pictures", "picture-list", "rom-size", "build", "play", "screen"].every((id) => document.getElementById(id)),
  }));
  assert.equal(shown.isolated, true);
  assert.equal(shown.controls, true);
  assert.equal(await page.evaluate(() => fetch("mgba/mgba.wasm").then((response) => response.ok)), true);
  await page.close();
});
