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

// libmgba's screens of an album: the sheet, the first picture after A, the next after Right.
function LibmgbaScreens(albumFile) {
  const prefix = path.join(work, `libmgba-${path.basename(albumFile, ".gba")}`);
  execFileSync(path.join(build, "tests", "web", "EmulatorScreens"), [albumFile, prefix]);
  const screens = Object.fromEntries(["sheet", "picture", "next"].map((name) => [name, readFileSync(`${prefix}-${name}.rgb`)]));
  assert.notEqual(DifferentPixels(screens.sheet, screens.picture), 0, "the sheet and the picture should differ");
  assert.notEqual(DifferentPixels(screens.picture, screens.next), 0, "the two pictures should differ");
  return screens;
}

// Plays the album of files in the page: with the engine, built there (it must be the command
// line's, albumBytes) and started by Play; without, the command line's album, played the same way.
async function PlayInPage(page, files, albumBytes) {
  if (hasEngine) {
    const built = await PageAlbum(page, files, async () => {});
    assert.equal(built.sha256, Sha256(albumBytes), built.said);
    await page.click("button#play");
  } else {
    await page.evaluate(async (bytes) => window.zelvikPage.PlayAlbum(new Uint8Array(bytes).buffer), [...albumBytes]);
  }
}

// A, by the keyboard on the screen (X is A).
async function PressA(page) {
  await page.focus("canvas#screen");
  await page.keyboard.down("x");
  await new Promise((resolve) => setTimeout(resolve, 150));
  await page.keyboard.up("x");
}

// Right, by a finger on the touch button.
async function TouchRight(page) {
  const right = await (await page.$('#player button[data-key="Right"]')).boundingBox();
  await page.touchscreen.touchStart(right.x + right.width / 2, right.y + right.height / 2);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await page.touchscreen.touchEnd();
}

test("Play shows the sheet and, after A, the first picture as libmgba does", async () => {
  const albumBytes = NativeAlbum("play.gba", pictures.slice(0, 5));
  const screens = LibmgbaScreens(path.join(work, "play.gba"));

  const page = await OpenPage(browser, server.url, { width: 1280, height: 900, hasTouch: true });
  await PlayInPage(page, pictures.slice(0, 5), albumBytes);
  const shownSheet = await SettledScreen(page);
  writeFileSync(path.join(artefacts, "page-sheet.rgb"), shownSheet);
  assert.equal(DifferentPixels(shownSheet, screens.sheet), 0, "the sheet differs from libmgba's");

  await PressA(page);
  const shownPicture = await SettledScreen(page);
  writeFileSync(path.join(artefacts, "page-picture.rgb"), shownPicture);
  assert.equal(DifferentPixels(shownPicture, screens.picture), 0, "the first picture differs from libmgba's");
  await page.screenshot({ path: path.join(artefacts, "page-playing.png"), fullPage: true });

  // The save the viewer writes stays in the browser: played again after a reload, the album
  // opens on the picture it was left on.
  await TouchRight(page);
  assert.equal(DifferentPixels(await SettledScreen(page), screens.next), 0, "the next picture differs from libmgba's");
  await page.click("#close-player");
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.crossOriginIsolated && !!window.zelvikPage);
  await page.evaluate(async (bytes) => window.zelvikPage.PlayAlbum(new Uint8Array(bytes).buffer), [...albumBytes]);
  assert.equal(DifferentPixels(await SettledScreen(page), screens.next), 0,
               "after a reload the album did not open on the picture it was left on");
  await page.close();
});

// The save kept by the browser's storage, with every window of the browser closed in between.
async function StoredSave(page, albumBytes) {
  return page.evaluate(async (key) => {
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open("zelvik-album-saves");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      if (!database.objectStoreNames.contains("saves")) return null;
      const stored = await new Promise((resolve, reject) => {
        const request = database.transaction("saves").objectStore("saves").get(key);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      return stored ? stored.length : null;
    } finally {
      database.close();
    }
  }, Sha256(albumBytes));
}

test("after the whole browser is closed and started again, the album opens on the picture it was left on", async () => {
  const files = [pictures[5], pictures[3], pictures[1]];
  const albumBytes = NativeAlbum("restart.gba", files);
  const screens = LibmgbaScreens(path.join(work, "restart.gba"));
  const profile = mkdtempSync(path.join(tmpdir(), "zelvik-kept-profile-"));
  try {
    const first = await LaunchBrowser({ profile });
    try {
      const page = await OpenPage(first, server.url, { width: 1280, height: 900, hasTouch: true });
      await PlayInPage(page, files, albumBytes);
      assert.equal(DifferentPixels(await SettledScreen(page), screens.sheet), 0, "a new album must open on its sheet");
      await PressA(page);
      await SettledScreen(page);
      await TouchRight(page);
      assert.equal(DifferentPixels(await SettledScreen(page), screens.next), 0, "the next picture differs from libmgba's");
      await page.click("#close-player");
      // Stop keeps the save; it is in the browser's storage before the browser closes.
      for (let tries = 0; (await StoredSave(page, albumBytes)) === null; ++tries) {
        assert.ok(tries < 100, "the save was never stored");
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    } finally {
      await first.close();
    }
    const second = await LaunchBrowser({ profile });
    try {
      const page = await OpenPage(second, server.url, { width: 1280, height: 900, hasTouch: true });
      await PlayInPage(page, files, albumBytes);
      assert.equal(DifferentPixels(await SettledScreen(page), screens.next), 0,
                   "after the browser started again the album did not open on the picture it was left on");
      assert.match(await page.$eval("#player-status", (status) => status.textContent), /where it was left/);
    } finally {
      await second.close();
    }
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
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

// What the command line makes of inputs: its album's SHA-256, the names of its pictures in album
// order, and each input it left out as "name: reason".
function NativeFacts(name, inputs) {
  const out = path.join(work, name);
  const run = spawnSync(path.join(build, "zelvik-album"), ["build", "-q", "--json", "--viewer", path.join(build, "viewer.bin"),
                                                           "-o", out, "--name=MyAlbum", ...inputs], { encoding: "utf8" });
  assert.ok(run.status === 0 || run.status === 3, `zelvik-album build failed: ${run.stderr}`);
  const info = JSON.parse(execFileSync(path.join(build, "zelvik-album"), ["info", "--json", out], { encoding: "utf8" }));
  return { sha256: Sha256(readFileSync(out)), names: info.captions.map((caption) => caption.file_name),
           leftOut: JSON.parse(run.stdout).left_out.map((item) => `${path.basename(item.path)}: ${item.reason}`) };
}

// The page's list, what it did not add, and the album it builds from them.
async function PageListAndAlbum(page) {
  const shown = await page.evaluate(() => ({
    names: [...document.querySelectorAll("#picture-list .name")].map((item) => item.firstChild.textContent),
    notAdded: [...document.querySelectorAll("#not-added-list li")].map((item) => item.textContent),
  }));
  await page.click("button#build");
  await page.waitForFunction(() => !document.getElementById("download").hidden ||
                                     document.getElementById("build-result").textContent.startsWith("No album"),
                             { timeout: 240000 });
  return { ...shown, ...(await page.evaluate(async () => {
    const link = document.getElementById("download");
    const said = document.getElementById("build-result").innerText;
    if (link.hidden) return { sha256: null, said };
    const bytes = await (await fetch(link.href)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return { sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""), said };
  })) };
}

// Once every file given is added or named, the page's list, "Not added" and album are the
// command line's (native, from NativeFacts).
async function AssertListAndAlbumAreNative(page, native) {
  await WaitForFiles(page, native.names.length + native.leftOut.length);
  const shown = await PageListAndAlbum(page);
  assert.deepEqual(shown.names, native.names, "the list is not the command line's (files lost or out of order)");
  assert.deepEqual(shown.notAdded, native.leftOut);
  assert.equal(shown.sha256, native.sha256, shown.said);
}

async function ReadyPage() {
  const page = await OpenPage(browser, server.url);
  await page.waitForFunction(() => document.getElementById("engine-status").textContent.startsWith("Ready"),
                             { timeout: 120000 });
  return page;
}

async function WaitForFiles(page, count) {
  await page.waitForFunction((count) => document.querySelectorAll("#picture-list li").length +
                                          document.querySelectorAll("#not-added-list li").length >= count,
                             { timeout: 240000 }, count);
}

// Clicks Cancel and reads the page after the promises that click settles, before any message
// of the engine's worker could come in: a cancel must not wait for the worker. The phase of
// RecordSteps changes with the click.
function CancelAtOnce(page, phase = "") {
  return page.evaluate(async (phase) => {
    const running = !document.getElementById("cancel-build").hidden;
    document.getElementById("cancel-build").click();
    window.testPhase = phase;
    for (let i = 0; i < 20; ++i) await null;
    return { running, said: document.getElementById("build-result").textContent,
             download: !document.getElementById("download").hidden,
             buildEnabled: !document.getElementById("build").disabled,
             rows: document.querySelectorAll("#picture-list li").length };
  }, phase);
}

// Every text the build's step line shows, with the phase the test was in when it showed.
async function RecordSteps(page) {
  await page.evaluate(() => {
    window.testPhase = "";
    window.stepsShown = [];
    const step = document.getElementById("build-step");
    new MutationObserver(() => window.stepsShown.push({ phase: window.testPhase, text: step.textContent }))
      .observe(step, { childList: true, characterData: true, subtree: true });
  });
  return (phase) => page.evaluate((phase) => { window.testPhase = phase; }, phase);
}

async function BuildUntilAPictureIsConverted(page) {
  await page.click("button#build");
  await page.waitForFunction(() => document.getElementById("build-step").textContent.startsWith("picture"),
                             { timeout: 120000 });
}

function AssertCancelledAtOnce(cancelled, what) {
  assert.ok(cancelled.running, `${what}: the build had ended before the cancel, nothing was tested`);
  assert.match(cancelled.said, /cancelled/, `${what}: the cancel was not answered at once`);
  assert.equal(cancelled.download, false, `${what}: a cancelled build offers an album`);
  assert.equal(cancelled.buildEnabled, true, `${what}: the next build cannot start`);
}

// A folder on disk: nested folders, names whose order a plain sort of their paths gets wrong,
// a file that is not a picture and hidden ones the walk passes over; with copies > 1, as many
// day folders of them, which take the page a while to add.
function MakeFolder(name, copies) {
  const root = path.join(work, name);
  rmSync(root, { recursive: true, force: true });
  const put = (relative, from) => {
    mkdirSync(path.dirname(path.join(root, relative)), { recursive: true });
    writeFileSync(path.join(root, relative), readFileSync(from));
  };
  for (let copy = 1; copy <= copies; ++copy) {
    const at = copies === 1 ? "" : `day ${copy}/`;
    put(`${at}2.jpg`, pictures[0]);
    put(`${at}10/a.png`, pictures[4]);
    put(`${at}sub/x.jpg`, pictures[5]);
    put(`${at}sub-a.png`, pictures[2]);
    put(`${at}sub/deeper/still/panorama ${copy}.jpg`, pictures[3]);
    put(`${at}\u00c9t\u00e9/lighthouse.png`, pictures[1]);
    put(`${at}.hidden.png`, pictures[1]);
    put(`${at}.thumbnails/2.jpg`, pictures[0]);
  }
  writeFileSync(path.join(root, "notes.txt"), "not a picture\n");
  return root;
}

// Files and folders dropped on the list as the browser drops them from a file manager.
async function DropPaths(page, paths) {
  const box = await (await page.$("#picture-list")).boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const cdp = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
  await cdp.detach();
}

const kFolderWays = [
  { way: "picked with Add Folder", give: async (page, folder) => (await page.$("input#add-folder")).uploadFile(folder) },
  { way: "dropped on the list", give: (page, folder) => DropPaths(page, [folder]) },
];

for (const { way, give } of kFolderWays) {
  test(`a folder ${way} gives the command line's list and album`, { skip: !hasEngine && "the site has no engine" },
       async () => {
    const folder = MakeFolder("given", 1);
    const native = NativeFacts("native-folder.gba", [folder]);
    assert.ok(native.names.length === 6 && native.leftOut.length === 1, JSON.stringify(native));
    const page = await ReadyPage();
    await give(page, folder);
    await AssertListAndAlbumAreNative(page, native);
    await page.close();
  });
}

test("Cancel during a build answers at once, and building again gives the command line's album",
     { skip: !hasEngine && "the site has no engine" }, async () => {
  const chosen = Array.from({ length: 20 }, () => pictures).flat();  // a build that takes a while
  const page = await ReadyPage();
  await (await page.$("input#add-pictures")).uploadFile(...chosen);
  await WaitForFiles(page, chosen.length);
  await BuildUntilAPictureIsConverted(page);
  const cancelled = await CancelAtOnce(page);
  AssertCancelledAtOnce(cancelled, "a cancel during the build");
  assert.equal(cancelled.rows, chosen.length, "the cancel took files off the list");
  const rebuilt = await PageListAndAlbum(page);
  assert.equal(rebuilt.sha256, Sha256(NativeAlbum("native-after-cancel.gba", chosen)), rebuilt.said);
  await page.close();
});

test("Cancel twice, and no word of a cancelled build reaches the page", { skip: !hasEngine && "the site has no engine" },
     async () => {
  const chosen = Array.from({ length: 20 }, () => pictures).flat();  // a build that takes a while
  const page = await ReadyPage();
  const phase = await RecordSteps(page);
  await (await page.$("input#add-pictures")).uploadFile(...chosen);
  await WaitForFiles(page, chosen.length);
  for (const time of ["first", "second"]) {
    await phase(`building ${time}`);
    await BuildUntilAPictureIsConverted(page);
    AssertCancelledAtOnce(await CancelAtOnce(page, `cancelled ${time}`), `the ${time} cancel`);
    // A while for the cancelled build's words to come, if any were still let through.
    await new Promise((resolve) => setTimeout(resolve, 1500));
  }
  // Fewer pictures this time, so that the progress of a cancelled build would show as such.
  await page.click("#clear-all");
  await page.waitForFunction(() => document.querySelectorAll("#picture-list li").length === 0);
  const few = pictures.slice(0, 3);
  await (await page.$("input#add-pictures")).uploadFile(...few);
  await WaitForFiles(page, few.length);
  await phase("building the few");
  const built = await PageListAndAlbum(page);
  assert.equal(built.sha256, Sha256(NativeAlbum("native-few.gba", few)), built.said);
  const steps = await page.evaluate(() => window.stepsShown);
  assert.deepEqual(steps.filter((step) => step.phase.startsWith("cancelled")), [], "a cancelled build's progress was shown");
  const last = steps.filter((step) => step.phase === "building the few" && /^pictures? \d/.test(step.text));
  assert.ok(last.length > 0, "the last build showed no progress");
  assert.deepEqual(last.filter((step) => !/^pictures? [\d-]+\/3\b/.test(step.text)), [],
                   "the progress of another build was shown in the last one's");
  await page.close();
});

test("Cancel while a big folder is being added answers at once, loses no file, and the next build is whole",
     { skip: !hasEngine && "the site has no engine" }, async () => {
  // 42 pictures: their captions still leave the album on a 2 MB cartridge, so the album names them.
  const folder = MakeFolder("big", 7);
  const native = NativeFacts("native-big.gba", [folder]);
  const page = await ReadyPage();
  await (await page.$("input#add-folder")).uploadFile(folder);
  await page.waitForFunction(() => document.querySelectorAll("#picture-list li").length > 0, { timeout: 120000 });
  await page.click("button#build");
  const waiting = await page.$eval("#build-step", (step) => step.textContent);
  const cancelled = await CancelAtOnce(page);
  assert.ok(cancelled.rows < native.names.length && /Waiting for the pictures/.test(waiting),
            `the folder was added before the cancel (${cancelled.rows} of ${native.names.length} rows, "${waiting}"): nothing was tested`);
  AssertCancelledAtOnce(cancelled, "a cancel while the folder is added");
  await AssertListAndAlbumAreNative(page, native);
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
