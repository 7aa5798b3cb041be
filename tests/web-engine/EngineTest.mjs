// The web engine's albums against the command line's: the engine's worker (engine-worker.js,
// through engine-client.js, the page's own client) in Debian's Chromium, headless, on the site served on 127.0.0.1
// with the isolation headers; for each case the same files and options go to the native
// `zelvik-album build`, and the two albums must have the same SHA-256.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, writeFileSync, rmSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { LaunchBrowser } from "../web/PageHarness.mjs";

const site = process.env.ZELVIK_ENGINE_SITE;
const build = process.env.ZELVIK_BUILD;
const source = process.env.ZELVIK_SOURCE;
const work = mkdtempSync(path.join(tmpdir(), "zelvik-web-engine-"));
const samples = path.join(work, "samples");
let server, browser, page;

function Sha256(bytes) { return createHash("sha256").update(bytes).digest("hex"); }

// The native album and what the command line said about the files it left out.
function NativeAlbum(name, files, args) {
  const out = path.join(work, name);
  let said;
  try {
    said = execFileSync(path.join(build, "zelvik-album"), ["build", "-o", out, "--json", "--quiet", "--name=Album", ...args, "--", ...files],
                        { cwd: build, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (error) {
    if (error.status !== 3) throw error;  // 3: built, with files left out
    said = error.stdout;
  }
  return { sha256: Sha256(readFileSync(out)), facts: JSON.parse(said), bytes: readFileSync(out) };
}

// The same in the page's engine.
async function WebAlbum(files, options) {
  const named = files.map((file, i) => ({ id: i + 1, name: path.basename(file), data: readFileSync(file).toString("base64") }));
  return page.evaluate(async (named, options) => {
    const engine = window.engine;
    const added = [];
    for (const file of named) {
      const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0)).buffer;
      const entry = await engine.Add(file.id, file.name, bytes);
      added.push(entry);
      if (!entry.added) continue;
    }
    const ids = added.filter((e) => e.added).map((e) => e.id);
    const steps = [];
    const built = await engine.Build(ids, options, (p) => steps.push(p.step)).answer;
    for (const id of ids) await engine.Remove(id);
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", built.album));
    return { sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""), leftOut: built.leftOut,
             notAdded: added.filter((e) => !e.added), steps: steps.length, pictures: built.pictures };
  }, named, options);
}

before(async () => {
  execFileSync(path.join(build, "make-sample-pictures"), [samples]);
  execFileSync(path.join(build, "make-format-samples"), [samples]);
  server = spawn("python3", [path.join(source, "scripts/serve-web.py"), site, "--port", "0", "--quiet"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once("data", (data) => resolve(String(data).trim()));
    server.once("exit", (code) => reject(new Error(`the server ended (${code})`)));
  });
  browser = await LaunchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("page:", error.message));
  await page.goto(url + "engine-notices.txt");
  const ready = await page.evaluate(async (client) => {
    const { EngineClient } = await import(client);
    window.engine = new EngineClient("engine-worker.js");
    return window.engine.ready;
  }, url + "engine-client.js");
  assert.equal(ready.type, "ready");
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(work, { recursive: true, force: true });
});

const sample = (name) => path.join(samples, name);
const photos = () => ["harbour.jpg", "lighthouse.png", "meadow.png", "panorama.jpg", "pebble.png", "tower.jpg"].map(sample);

// name, files, the command line's options, the same for the engine.
const cases = [
  ["JPEG and PNG, classic pictures", photos, [], {}],
  ["WebP, GIF, TIFF and BMP", () => ["sample.webp", "sample.gif", "sample.tif", "sample.bmp"].map(sample), [], {}],
  ["the best picture", photos, ["--best"], { best: true }],
  ["fit, nearest colours, dithered, brightened, not rotated",
   () => [sample("tower.jpg"), sample("sample.gif"), sample("sample.tif")],
   ["--shape", "fit", "--colour", "nearest", "--dither=40", "--brighten", "--no-rotate"],
   { shape: "fit", colour: "nearest", dither: 40, brighten: true, rotate: false }],
  ["a 2 MB cartridge, padded to 128 KiB", photos, ["--size", "2", "--pad=128k"], { size: 2, pad: "128k" }],
  ["padded to a power of two", () => photos().slice(0, 3), ["--pad=pow2"], { pad: "pow2" }],
];

for (const [name, files, args, options] of cases) {
  test(`the engine's album equals the command line's: ${name}`, async () => {
    const native = NativeAlbum(`native-${cases.findIndex((c) => c[0] === name)}.gba`, files(), args);
    const web = await WebAlbum(files(), options);
    assert.equal(web.sha256, native.sha256, JSON.stringify(web.leftOut));
    assert.equal(web.pictures, native.facts.pictures);
    assert.ok(web.steps > 0, "the build told no progress");
  });
}

test("an album as an input is copied as the command line copies it", async () => {
  const earlier = NativeAlbum("earlier.gba", photos().slice(0, 3), []);
  const albumFile = path.join(work, "earlier-input.gba");
  writeFileSync(albumFile, earlier.bytes);
  const files = [albumFile, sample("sample.webp"), sample("tower.jpg")];
  const native = NativeAlbum("native-with-album.gba", files, []);
  const web = await WebAlbum(files, {});
  assert.equal(web.sha256, native.sha256);
  assert.equal(web.pictures, 5);
});

test("a damaged picture is left out or taken as far as it decodes, with the command line's reason", async () => {
  const whole = readFileSync(sample("harbour.jpg"));
  const cut = path.join(work, "cut.png");
  writeFileSync(cut, readFileSync(sample("meadow.png")).subarray(0, 2000));
  const notPicture = path.join(work, "notes.jpg");
  writeFileSync(notPicture, "not a picture at all\n");
  const truncated = path.join(work, "truncated.jpg");
  writeFileSync(truncated, whole.subarray(0, Math.floor(whole.length / 3)));
  const files = [sample("lighthouse.png"), cut, truncated, notPicture, sample("tower.jpg")];
  const native = NativeAlbum("native-damaged.gba", files, []);
  const web = await WebAlbum(files, {});
  assert.equal(web.sha256, native.sha256);
  assert.equal(web.pictures, native.facts.pictures);
  // Every file the command line left out or took damaged, by name, with the same reason.
  const told = [...native.facts.left_out, ...native.facts.damaged].map((item) => [path.basename(item.path), item.reason]);
  assert.ok(told.length >= 2, JSON.stringify(native.facts));
  const webTold = [...web.notAdded.map((e) => [files[e.id - 1], e.reason]).map(([f, r]) => [path.basename(f), r]),
                   ...web.leftOut.map((item) => [item.name, item.reason])];
  assert.deepEqual(webTold.sort(), told.sort());
});

test("the preview is the screen the album shows, with the options", async () => {
  const picture = sample("tower.jpg");
  NativeAlbum("preview.gba", [picture], ["--best", "--no-captions"]);  // extract then names it picture-0001.png
  const shown = path.join(work, "preview-pictures");
  execFileSync(path.join(build, "zelvik-album"), ["extract", path.join(work, "preview.gba"), shown], { stdio: "ignore" });
  const png = readFileSync(path.join(shown, "picture-0001.png")).toString("base64");
  const same = await page.evaluate(async (data, png) => {
    const engine = window.engine;
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0)).buffer;
    await engine.Add(900, "tower.jpg", bytes);
    const preview = await engine.Preview(900, { best: true });
    await engine.Remove(900);
    if (preview.failed) return { failed: preview.reason };
    const decoded = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], { type: "image/png" }),
                                            { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(decoded.width, decoded.height);
    const context = canvas.getContext("2d");
    context.drawImage(decoded, 0, 0);
    const expected = context.getImageData(0, 0, decoded.width, decoded.height).data;
    const got = new Uint8Array(preview.rgba);
    let differing = 0;
    for (let i = 0; i < expected.length; ++i) if (expected[i] !== got[i]) ++differing;
    return { width: preview.width, height: preview.height, thumb: [preview.thumbWidth, preview.thumbHeight],
             size: [decoded.width, decoded.height], differing };
  }, readFileSync(picture).toString("base64"), png);
  assert.deepEqual(same, { width: 240, height: 160, thumb: [58, 37], size: [240, 160], differing: 0 });
});
