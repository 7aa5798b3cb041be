// The page: the picture list, the preview, the options, the build and its download, and Play.
import { EngineClient } from "./engine-client.js";
import { AlbumPlayer } from "./player.js";
import { FillStatus, PictureRows } from "./picture-list.js";

const $ = (id) => document.getElementById(id);
const list = new PictureRows();
let engine = null;
let engineReady = false;
let capacities = new Map();  // megabytes -> pictures
let nextId = 1;
let build = null;            // the running build: {Cancel}
let album = null;            // the last album built: {bytes, url}
let previewAsked = 0;
let readyText = "";
// Adds run one after another, so that rows come in the order the files were given.
let adding = Promise.resolve();
let addsWaiting = 0;         // groups of files given and not yet added
const player = new AlbumPlayer($("screen"), $("player-status"));

function Status(text, failed = false) {
  $("engine-status").textContent = text;
  $("engine-status").classList.toggle("error", failed);
}

function Capacity() { return capacities.get(Number($("rom-size").value)) ?? 0; }

// The options as the engine's build takes them, from the picture options and the album's.
function Options() {
  return {
    size: Number($("rom-size").value),
    pad: $("padding").value,
    shape: $("shape").value,
    colour: $("colour").value,
    dither: $("dither").checked ? Math.min(100, Math.max(1, Number($("dither-strength").value) || 75)) : 0,
    brighten: $("brighten").checked,
    colourManaged: $("colour-managed").checked,
    rotate: $("auto-rotate").checked,
    name: $("album-name").value.trim() || "MyAlbum",
    captions: $("captions").checked,
  };
}

function UpdateFillStatus() {
  const capacity = Capacity();
  const total = list.totalPictures;
  const { text, colour } = FillStatus(total, capacity);
  $("fill-text").textContent = text;
  const gauge = $("fill-gauge");
  // Until the builder has said how much fits, there is nothing to warn of.
  gauge.className = `gauge ${capacity > 0 ? colour : "green"}`;
  gauge.setAttribute("aria-valuemax", String(capacity));
  gauge.setAttribute("aria-valuenow", String(Math.min(total, capacity)));
  gauge.firstElementChild.style.width = capacity > 0 ? `${Math.min(100, (100 * total) / capacity)}%` : "0";
  $("build").disabled = !engineReady || build !== null || list.rows.length === 0;
  // The warning of a full list goes once there is room again.
  if (engineReady && total < capacity && $("engine-status").textContent !== readyText) Status(readyText);
}

function TooManyText() {
  return `You've already reached the maximum amount of pictures (${Capacity()} Pics)\n` +
         "Please remove some pictures to add new ones";
}

// --- Not added ------------------------------------------------------------------------------

function ShowNotAdded(items) {
  if (items.length === 0) return;
  const shown = $("not-added-list");
  for (const { name, reason } of items) {
    const line = document.createElement("li");
    line.textContent = `${name}: ${reason}`;
    shown.append(line);
  }
  $("not-added").hidden = false;
}

$("not-added-clear").addEventListener("click", () => {
  $("not-added-list").replaceChildren();
  $("not-added").hidden = true;
});

// --- Adding ---------------------------------------------------------------------------------

async function AddFiles(files) {
  const notAdded = [];
  for (const file of files) {
    if (Capacity() > 0 && list.totalPictures >= Capacity()) {
      notAdded.push({ name: file.name, reason: "the album is full" });
      continue;
    }
    const id = nextId++;
    let answer;
    try {
      answer = await engine.Add(id, file.name, await file.arrayBuffer());
    } catch (error) {
      notAdded.push({ name: file.name, reason: error.message });
      continue;
    }
    if (!answer.added) {
      notAdded.push({ name: file.name, reason: answer.reason });
      continue;
    }
    const row = { id, name: file.name, kind: answer.kind, typeText: answer.typeText, pictures: answer.pictures,
                  width: answer.width, height: answer.height, size: answer.size, selected: false, thumb: null };
    list.Append(row);
    RenderList();
    UpdateFillStatus();
    RequestThumbnail(row);
  }
  ShowNotAdded(notAdded);
  if (Capacity() > 0 && list.totalPictures >= Capacity()) Status(TooManyText());
}

// files: the files in the order they are added, or a promise of them.
function QueueFiles(files) {
  ++addsWaiting;
  adding = adding.then(async () => AddFiles(await files))
    .catch((error) => Status(error.message, true))
    .finally(() => --addsWaiting);
  return adding;
}

// A folder's files, given with their paths relative to it, in the order the command line's walk
// of that folder adds them (the engine's rule: names in natural order, hidden ones passed over).
async function InWalkOrder(found) {
  const { order } = await engine.WalkOrder(found.map(({ path }) => path));
  return order.map((i) => found[i].file);
}

// Every file under a dropped folder, with its path relative to that folder.
async function FilesUnder(folder, prefix = "") {
  const reader = folder.createReader();
  const found = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const entry of batch) {
      if (entry.isFile) {
        found.push({ file: await new Promise((resolve, reject) => entry.file(resolve, reject)), path: prefix + entry.name });
      } else if (entry.isDirectory) {
        found.push(...(await FilesUnder(entry, `${prefix}${entry.name}/`)));
      }
    }
  }
  return found;
}

// Dropped files keep the order dropped; each dropped folder is walked where it stands.
async function FilesOfEntries(entries) {
  const files = [];
  for (const entry of entries) {
    if (entry.isFile) files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
    else if (entry.isDirectory) files.push(...(await InWalkOrder(await FilesUnder(entry))));
  }
  return files;
}

$("add-pictures").addEventListener("change", (event) => {
  QueueFiles([...event.target.files]);
  event.target.value = "";
});
$("add-folder").addEventListener("change", (event) => {
  // Each file comes with its path from the chosen folder's name down.
  QueueFiles(InWalkOrder([...event.target.files].map((file) => ({
    file, path: file.webkitRelativePath.split("/").slice(1).join("/") }))));
  event.target.value = "";
});

const listElement = $("picture-list");
listElement.addEventListener("dragover", (event) => {
  event.preventDefault();
  listElement.classList.add("drop-here");
});
listElement.addEventListener("dragleave", () => listElement.classList.remove("drop-here"));
listElement.addEventListener("drop", async (event) => {
  event.preventDefault();
  listElement.classList.remove("drop-here");
  const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  QueueFiles(entries.length === 0 ? [...event.dataTransfer.files] : FilesOfEntries(entries));
});

// --- The list -------------------------------------------------------------------------------

function DrawThumb(canvas, thumb) {
  if (!thumb) return;
  canvas.width = thumb.width;
  canvas.height = thumb.height;
  canvas.getContext("2d").putImageData(thumb, 0, 0);
}

async function RequestThumbnail(row) {
  try {
    const answer = await engine.Preview(row.id, Options(), 0);
    if (answer.failed || !answer.thumb) return;
    row.thumb = new ImageData(new Uint8ClampedArray(answer.thumb), answer.thumbWidth, answer.thumbHeight);
    const canvas = listElement.querySelector(`li[data-id="${row.id}"] canvas`);
    if (canvas) DrawThumb(canvas, row.thumb);
  } catch (error) { /* the row keeps its black thumbnail */ }
}

function RenderList() {
  const items = list.rows.map((row) => {
    const item = document.createElement("li");
    item.dataset.id = String(row.id);
    item.setAttribute("aria-selected", String(row.selected));
    const check = document.createElement("input");
    check.type = "checkbox";
    check.checked = row.selected;
    check.setAttribute("aria-label", `Select ${row.name}`);
    check.addEventListener("change", () => {
      row.selected = check.checked;
      item.setAttribute("aria-selected", String(row.selected));
      RefreshSelectionDisplay();
    });
    const thumb = document.createElement("canvas");
    thumb.width = 58;
    thumb.height = 37;
    DrawThumb(thumb, row.thumb);
    const text = document.createElement("span");
    text.className = "name";
    text.textContent = row.name;
    const type = document.createElement("span");
    type.className = "type";
    type.textContent = row.typeText;
    text.append(type);
    item.append(check, thumb, text);
    // A click on the row chooses it alone; the box beside it adds it to the others.
    item.addEventListener("click", (event) => {
      if (event.target === check) return;
      for (const other of list.rows) other.selected = other === row ? !(row.selected && list.selected.length === 1) : false;
      RenderList();
      RefreshSelectionDisplay();
    });
    return item;
  });
  listElement.replaceChildren(...items);
}

function AfterEdit() {
  RenderList();
  UpdateFillStatus();
  RefreshSelectionDisplay();
}

$("move-top").addEventListener("click", () => { list.MoveTop(); AfterEdit(); });
$("move-up").addEventListener("click", () => { list.MoveUp(); AfterEdit(); });
$("move-down").addEventListener("click", () => { list.MoveDown(); AfterEdit(); });
$("move-bottom").addEventListener("click", () => { list.MoveBottom(); AfterEdit(); });

function DeleteRows(rows) {
  list.Remove(rows);
  for (const row of rows) engine.Remove(row.id).catch(() => {});
  AfterEdit();
}

function OnDeleteSelected() {
  const chosen = list.selected;
  if (chosen.length === 0) return;
  const question = chosen.length === 1 ? "Are you sure you want\nto delete this picture ?"
                                       : `Are you sure you want\nto delete these ${chosen.length} pictures ?`;
  if (window.confirm(question)) DeleteRows(chosen);
}

$("delete-selected").addEventListener("click", OnDeleteSelected);
$("clear-all").addEventListener("click", () => {
  if (list.rows.length === 0) return;
  if (window.confirm("Are you sure you want to clear all pictures\nin the Pictures List ?")) DeleteRows([...list.rows]);
});
listElement.addEventListener("keydown", (event) => {
  if (event.key === "Delete") {
    event.preventDefault();
    OnDeleteSelected();
  } else if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
    event.preventDefault();
    if (event.key === "ArrowUp") list.MoveUp(); else list.MoveDown();
    const focused = document.activeElement?.closest("li")?.dataset.id;
    AfterEdit();
    listElement.querySelector(`li[data-id="${focused}"] input`)?.focus();
  }
});

// --- Preview and the selection's text ------------------------------------------------------

function ClearPreview(colour) {
  const context = $("preview").getContext("2d");
  context.fillStyle = colour;
  context.fillRect(0, 0, 240, 160);
}

async function RefreshSelectionDisplay() {
  const chosen = list.selected;
  const asked = ++previewAsked;
  if (chosen.length !== 1) {
    ClearPreview("#fff");
    $("info-text").textContent = chosen.length > 1 ? "< More than one Picture Selected >" : "< No Picture Selected >";
    return;
  }
  const row = chosen[0];
  $("info-text").textContent = row.kind === "album"
    ? `Path : ${row.name}\n# of Pictures : ${row.pictures}\nFormat : 256 Colors`
    : `Path : ${row.name}\nSize : ${row.width} x ${row.height}\nFormat : ${row.typeText}`;
  try {
    const answer = await engine.Preview(row.id, Options(), 0);
    if (asked !== previewAsked) return;  // a later selection has been shown meanwhile
    if (answer.failed) {
      ClearPreview("#fff");
      $("info-text").textContent += `\n${answer.reason}`;
      return;
    }
    $("preview").getContext("2d").putImageData(
      new ImageData(new Uint8ClampedArray(answer.rgba), answer.width, answer.height), 0, 0);
  } catch (error) {
    if (asked === previewAsked) ClearPreview("#fff");
  }
}

// --- Options --------------------------------------------------------------------------------

// The thumbnails follow the options too (a shape changes the sheet's thumbnail); they are
// asked for again one after another, after the adds already asked for.
let thumbnailsAsked = 0;
function RefreshThumbnails() {
  const asked = ++thumbnailsAsked;
  adding = adding.then(async () => {
    for (const row of [...list.rows]) {
      if (asked !== thumbnailsAsked) return;  // the options changed again meanwhile
      await RequestThumbnail(row);
    }
  }).catch(() => {});
}

function OnOptionsChanged() {
  $("dither-strength").disabled = !$("dither").checked;
  RefreshSelectionDisplay();
  RefreshThumbnails();
}
for (const id of ["shape", "colour", "dither", "dither-strength", "brighten", "colour-managed", "auto-rotate"])
  $(id).addEventListener("change", OnOptionsChanged);
$("best").addEventListener("click", () => {
  $("shape").value = "fill";
  $("colour").value = "nearest";
  $("dither").checked = true;
  $("dither-strength").value = "75";
  $("colour-managed").checked = true;
  OnOptionsChanged();
});
$("rom-size").addEventListener("change", () => {
  UpdateFillStatus();
  if (list.totalPictures >= Capacity()) Status(TooManyText());
});

// --- Build, download, play ------------------------------------------------------------------

function AlbumFileName() {
  const name = $("album-name").value.trim().replace(/[\\/:*?"<>|\u0000-\u001f]/g, "_") || "MyAlbum";
  return name.toLowerCase().endsWith(".gba") ? name : `${name}.gba`;
}

function ForgetAlbum() {
  if (album) URL.revokeObjectURL(album.url);
  album = null;
  $("download").hidden = true;
  $("download").removeAttribute("href");
  $("play").disabled = true;
}

$("build").addEventListener("click", async () => {
  if (build || list.rows.length === 0) return;
  // Pictures still being added belong to the album: the build waits for them, and Cancel
  // answers at once while it waits as while the engine builds.
  let cancelWaiting;
  const cancelledWaiting = new Promise((resolve) => { cancelWaiting = resolve; });
  build = { Cancel: () => cancelWaiting({ type: "cancelled" }) };
  ForgetAlbum();
  $("build-result").textContent = "";
  $("build-progress").hidden = false;
  $("cancel-build").hidden = false;
  $("build-bar").value = 0;
  $("build-step").textContent = addsWaiting > 0 ? "Waiting for the pictures being added..." : "Building...";
  UpdateFillStatus();
  try {
    let answer = await Promise.race([adding.then(() => null), cancelledWaiting]);
    if (!answer) {
      $("build-step").textContent = "Building...";
      const running = engine.Build(list.rows.map((row) => row.id), Options(), (progress) => {
        $("build-bar").max = Math.max(1, progress.total);
        $("build-bar").value = progress.done;
        $("build-step").textContent = progress.step || `${progress.done}/${progress.total}`;
      });
      build = running;
      answer = await running.answer;
    }
    if (answer.type === "cancelled") {
      $("build-result").textContent = "The build was cancelled; no album was made.";
      return;
    }
    const bytes = answer.album;
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    album = { bytes, url };
    const link = $("download");
    link.href = url;
    link.download = AlbumFileName();
    link.textContent = `Download ${link.download}`;
    link.hidden = false;
    $("play").disabled = false;
    const pictures = answer.pictures === 1 ? "1 picture" : `${answer.pictures} pictures`;
    let text = `The album was built with ${pictures} (${bytes.byteLength} bytes).`;
    if (answer.leftOut?.length) {
      text += "\nLeft out or damaged:";
      for (const item of answer.leftOut) text += `\n${item.name}: ${item.reason}`;
    }
    $("build-result").textContent = text;
  } catch (error) {
    $("build-result").textContent = `No album was built: ${error.message}`;
  } finally {
    build = null;
    $("build-progress").hidden = true;
    $("cancel-build").hidden = true;
    UpdateFillStatus();
  }
});
$("cancel-build").addEventListener("click", () => build?.Cancel());
$("album-name").addEventListener("input", () => {
  if (album) $("download").download = AlbumFileName();
});

player.BindKeys($("player"));
player.BindTouchButtons($("player"));
async function PlayAlbum(bytes) {
  $("player").hidden = false;
  $("player").scrollIntoView({ block: "nearest" });
  $("player-status").textContent = "Starting the emulator...";
  try {
    await player.Start(bytes);
  } catch (error) {
    $("player-status").textContent = `The album could not be played: ${error.message}`;
    throw error;
  }
}
$("play").addEventListener("click", () => {
  if (album) PlayAlbum(album.bytes).catch(() => {});
});
$("close-player").addEventListener("click", () => {
  player.Stop();
  $("player").hidden = true;
  $("play").focus();
});

// --- Start ----------------------------------------------------------------------------------

// For scripts and tests: play any album's bytes as Play does, and read the player's own frame.
window.zelvikPage = { PlayAlbum, ScreenPixels: () => player.ScreenPixels() };

function Start() {
  if (!window.crossOriginIsolated) {
    Status("Preparing the page for the builder...");
  }
  try {
    engine = new EngineClient("engine-worker.js");
    engine.ready.then(async (ready) => {
      const { sizes } = await engine.Capacity();
      capacities = new Map(sizes.map((size) => [size.mb, size.pictures]));
      engineReady = true;
      readyText = `Ready: add pictures (${(ready.formats || []).join(", ")}).`;
      Status(readyText);
      UpdateFillStatus();
    }).catch((error) => Status(`The builder did not start: ${error.message}`, true));
  } catch (error) {
    Status(`The builder did not start: ${error.message}`, true);
  }
  UpdateFillStatus();
  ClearPreview("#fff");
}
Start();
