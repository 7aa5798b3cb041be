// The web engine's albums against the command line's: the engine's worker (engine-worker.js,
// through engine-client.js, the page's own client) in Debian's Chromium, headless, on the site served on 127.0.0.1
// with the isolation headers; for each case the same files and options go to the native
// `zelvik-album build`, and the two albums must have the same SHA-256.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, mkdirSync, readFileSync, renameSync, writeFileSync, rmSync, readdirSync } from "node:fs";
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
  return { sha256: Sha256(readFileSync(out)), facts: JSON.parse(said), bytes: readFileSync(out), file: out };
}

// The same in the page's engine (with `keep`, its bytes too, base64).
async function WebAlbum(files, options, keep = false) {
  const named = files.map((file, i) => ({ id: i + 1, name: path.basename(file), data: readFileSync(file).toString("base64") }));
  return page.evaluate(async (named, options, keep) => {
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
    let album = null;
    if (keep) {
      const bytes = new Uint8Array(built.album);
      album = "";
      for (let at = 0; at < bytes.length; at += 0x8000) album += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      album = btoa(album);
    }
    return { sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""), leftOut: built.leftOut,
             notAdded: added.filter((e) => !e.added), steps: steps.length, pictures: built.pictures, album };
  }, named, options, keep);
}

before(async () => {
  execFileSync(path.join(build, "make-sample-pictures"), [samples]);
  execFileSync(path.join(build, "make-format-samples"), [samples]);
  // JPEG XR from jxrlib's own encoder (Debian's libjxr-tools; FreeImage's JPEG XR writer fails on Debian 12).
  execFileSync("JxrEncApp", ["-i", path.join(samples, "sample.bmp"), "-o", path.join(samples, "sample.jxr"), "-q", "0.8"],
               { stdio: "ignore" });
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
  ["OpenEXR (half floats, tone-mapped)", () => [sample("sample.exr")], [], {}],
  ["JPEG 2000 codestream", () => [sample("sample.j2k")], [], {}],
  ["JPEG 2000 in JP2", () => [sample("sample.jp2")], [], {}],
  ["camera raw (Olympus ORF, demosaiced by LibRaw)", () => [sample("sample.orf")], [], {}],
  ["camera raw (DNG, by its own colour matrix)", () => [sample("sample.dng")], [], {}],
  ["OpenEXR, JPEG 2000 and camera raw, the best picture", () => ["sample.exr", "sample.jp2", "sample.orf", "sample.dng"].map(sample),
   ["--best"], { best: true }],
  ["the best picture", photos, ["--best"], { best: true }],
  ["fit, nearest colours, dithered, brightened, not rotated",
   () => [sample("tower.jpg"), sample("sample.gif"), sample("sample.tif")],
   ["--shape", "fit", "--colour", "nearest", "--dither=40", "--brighten", "--no-rotate"],
   { shape: "fit", colour: "nearest", dither: 40, brighten: true, rotate: false }],
  ["a 2 MB cartridge, padded to 128 KiB", photos, ["--size", "2", "--pad=128k"], { size: 2, pad: "128k" }],
  ["padded to a power of two", () => photos().slice(0, 3), ["--pad=pow2"], { pad: "pow2" }],
  ["HEIC, AVIF and lossless JPEG XL", () => ["sample.heic", "sample.avif", "lossless.jxl", "harbour.jpg"].map(sample), [], {}],
  ["HEIC, AVIF and lossless JPEG XL, the best picture", () => ["sample.heic", "sample.avif", "lossless.jxl"].map(sample),
   ["--best"], { best: true }],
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

// Lossy JPEG XL is decoded in floating point, which libjxl's portable code in wasm rounds a
// little otherwise than its AVX2 code natively (fused multiply-adds): a few 8-bit values of the
// picture differ by one, which changes a screen pixel or so, and a few per cent of them once
// dithering carries the change on (measured in README, "The web edition's engine"). Those
// pictures are held to what was measured, with room to spare; every other picture, and the
// album's length, to the native bytes. Bounds: the share of screen pixels and of thumbnail
// pixels that may differ, the PSNR against the 24-bit picture the web's may lose.
const nearCases = [
  ["lossy JPEG XL", () => ["sample.jxl", "tower.jpg"].map(sample), [], {}, { screen: 0.005, thumbnails: 0.01, psnr: 0.05 }],
  ["lossy JPEG XL, the best picture", () => ["sample.jxl", "tower.jpg"].map(sample), ["--best"], { best: true },
   { screen: 0.1, thumbnails: 0.02, psnr: 0.1 }],
];

for (const [name, files, args, options, bound] of nearCases) {
  test(`the engine's album comes as close to the command line's as measured: ${name}`, async () => {
    const native = NativeAlbum(`native-near-${nearCases.findIndex((c) => c[0] === name)}.gba`, files(), args);
    const web = await WebAlbum(files(), options, true);
    assert.equal(web.pictures, native.facts.pictures, JSON.stringify(web.leftOut));
    const webFile = path.join(work, `web-near-${nearCases.findIndex((c) => c[0] === name)}.gba`);
    const webBytes = Buffer.from(web.album, "base64");
    writeFileSync(webFile, webBytes);
    assert.equal(webBytes.length, native.bytes.length);
    const compared = execFileSync(path.join(build, "compare-album-screens"),
                                  [...(options.best ? ["--best"] : []), native.file, webFile, ...files()],
                                  { cwd: build, encoding: "utf8" }).trim().split("\n").map((line) => JSON.parse(line));
    assert.equal(compared.length, files().length);
    const screenPixels = 240 * 160;
    for (const picture of compared) {
      const told = JSON.stringify(picture);
      if (!picture.picture.endsWith(".jxl")) {
        assert.equal(picture.differing, 0, told);
        continue;
      }
      assert.ok(picture.differing <= bound.screen * screenPixels, told);
      assert.ok(picture.psnrWeb >= picture.psnrNative - bound.psnr, told);
    }
    assert.ok(compared[0].thumbnailsDiffering <= bound.thumbnails * compared[0].thumbnailsPixels, JSON.stringify(compared[0]));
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
  const cutHeic = path.join(work, "cut.heic");
  const heic = readFileSync(sample("sample.heic"));
  writeFileSync(cutHeic, heic.subarray(0, Math.floor(heic.length / 2)));
  const cutJxl = path.join(work, "cut.jxl");
  const jxl = readFileSync(sample("sample.jxl"));
  writeFileSync(cutJxl, jxl.subarray(0, Math.floor(jxl.length / 2)));
  const files = [sample("lighthouse.png"), cut, truncated, notPicture, cutHeic, cutJxl, sample("tower.jpg")];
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

// Debian 12's FreeImage reads no JPEG XR at all (every file: "Unsupported format"), where
// jxrlib's own decoder reads them; the page's build of the same sources reads them. Its album
// must hold the picture jxrlib's decoder gives (as a BMP under the same name, natively).
test("JPEG XR is read in the page as jxrlib's decoder reads it, where the command line leaves it out", async () => {
  const files = [sample("sample.jxr"), sample("tower.jpg")];
  const native = NativeAlbum("native-jxr.gba", files, []);
  assert.deepEqual(native.facts.left_out.map((item) => [path.basename(item.path), item.reason]),
                   [["sample.jxr", "the picture could not be loaded (Unsupported format)"]]);
  const decoded = path.join(work, "jxr-decoded");
  mkdirSync(decoded, { recursive: true });
  execFileSync("JxrDecApp", ["-i", files[0], "-o", path.join(decoded, "sample.bmp")], { stdio: "ignore" });
  renameSync(path.join(decoded, "sample.bmp"), path.join(decoded, "sample.jxr"));
  const reference = NativeAlbum("native-jxr-decoded.gba", [path.join(decoded, "sample.jxr"), files[1]], []);
  const web = await WebAlbum(files, {});
  assert.deepEqual([web.notAdded, web.leftOut, web.pictures], [[], [], 2]);
  assert.equal(web.sha256, reference.sha256);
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
