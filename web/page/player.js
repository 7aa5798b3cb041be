// "Play": the album in the emulator (mGBA compiled to WebAssembly, with its own built-in
// BIOS), on canvas#screen, driven by the keyboard and the touch buttons; the album's save
// memory kept in IndexedDB between visits.
import { AlbumKey, LoadSave, StoreSave } from "./saves.js";

const kRomPath = "zelvik-album.gba";
const kScreenshot = "zelvik-screen.png";

// Keys of the keyboard and the handheld buttons they hold.
const kKeyButtons = new Map([
  ["ArrowUp", "Up"], ["ArrowDown", "Down"], ["ArrowLeft", "Left"], ["ArrowRight", "Right"],
  ["KeyX", "A"], ["KeyZ", "B"], ["KeyA", "L"], ["KeyS", "R"],
  ["Enter", "Start"], ["Backspace", "Select"],
]);

export class AlbumPlayer {
  constructor(canvas, statusLine) {
    this.canvas_ = canvas;
    this.status_ = statusLine;
    this.module_ = null;
    this.albumKey_ = null;
    this.held_ = new Set();
  }

  async Start(albumBytes) {
    const emulator = await this.Emulator_();
    if (emulator.gameName) emulator.quitGame();
    const paths = emulator.filePaths();
    const romPath = `${paths.gamePath}/${kRomPath}`;
    const savePath = `${paths.savePath}/${kRomPath.replace(/\.gba$/, ".sav")}`;
    emulator.FS.writeFile(romPath, new Uint8Array(albumBytes));
    // Only this album's own save may be there when it starts.
    this.albumKey_ = await AlbumKey(albumBytes);
    const save = await LoadSave(this.albumKey_).catch(() => null);
    if (emulator.FS.analyzePath(savePath).exists) emulator.FS.unlink(savePath);
    if (save) emulator.FS.writeFile(savePath, save);
    if (!emulator.loadGame(romPath, savePath)) throw new Error("the emulator did not take the album");
    this.status_.textContent = save ? "Playing: the album opens where it was left." : "Playing.";
    this.canvas_.focus();
  }

  Stop() {
    this.ReleaseAll();
    if (this.module_?.gameName) {
      this.KeepSave_();
      this.module_.quitGame();
      this.module_.gameName = undefined;
    }
    this.status_.textContent = "";
  }

  Press(button) {
    if (!this.module_ || this.held_.has(button)) return;
    this.held_.add(button);
    this.module_.buttonPress(button);
  }

  Release(button) {
    if (!this.module_ || !this.held_.delete(button)) return;
    this.module_.buttonUnpress(button);
  }

  ReleaseAll() {
    for (const button of [...this.held_]) this.Release(button);
  }

  // The keyboard plays only while the screen or a handheld button has the focus, so the keys
  // keep their meaning in the rest of the page.
  BindKeys(area) {
    area.addEventListener("keydown", (event) => {
      const button = kKeyButtons.get(event.code);
      if (!button || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      this.Press(button);
    });
    area.addEventListener("keyup", (event) => {
      const button = kKeyButtons.get(event.code);
      if (!button) return;
      event.preventDefault();
      this.Release(button);
    });
    area.addEventListener("focusout", (event) => {
      if (!area.contains(event.relatedTarget)) this.ReleaseAll();
    });
  }

  BindTouchButtons(pad) {
    for (const element of pad.querySelectorAll("button[data-key]")) {
      const button = element.dataset.key;
      const down = (event) => {
        event.preventDefault();
        element.setPointerCapture?.(event.pointerId);
        element.classList.add("held");
        this.Press(button);
      };
      const up = () => {
        element.classList.remove("held");
        this.Release(button);
      };
      element.addEventListener("pointerdown", down);
      element.addEventListener("pointerup", up);
      element.addEventListener("pointercancel", up);
      element.addEventListener("lostpointercapture", up);
      // Space and Enter on a focused button press it for as long as they are held.
      element.addEventListener("keydown", (event) => {
        if (event.code !== "Space" && event.code !== "Enter") return;
        event.preventDefault();
        event.stopPropagation();
        element.classList.add("held");
        this.Press(button);
      });
      element.addEventListener("keyup", (event) => {
        if (event.code !== "Space" && event.code !== "Enter") return;
        event.stopPropagation();
        up();
      });
    }
  }

  // The emulator's own frame, 240 x 160 RGBA, as it drew it (not the scaled canvas).
  async ScreenPixels() {
    const emulator = this.module_;
    if (!emulator?.gameName) throw new Error("no album is playing");
    if (!emulator.screenshot(kScreenshot)) throw new Error("the emulator gave no screen");
    const file = `${emulator.filePaths().screenshotsPath}/${kScreenshot}`;
    const png = emulator.FS.readFile(file);
    emulator.FS.unlink(file);
    const bitmap = await createImageBitmap(new Blob([png], { type: "image/png" }),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d", { colorSpace: "srgb" });
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  }

  async Emulator_() {
    if (this.module_) return this.module_;
    const { default: mGBA } = await import("./mgba/mgba.js");
    const emulator = await mGBA({ canvas: this.canvas_ });
    await emulator.FSInit();
    // Keys come through Press and Release only, never the emulator's listeners on the
    // whole document; what it keeps of its own (state snapshots, rewind) would make an album
    // open elsewhere than its save says.
    emulator.toggleInput(false);
    emulator.setCoreSettings({ autoSaveStateEnable: false, restoreAutoSaveStateOnLoad: false, rewindEnable: false });
    emulator.addCoreCallbacks({ saveDataUpdatedCallback: () => this.KeepSave_() });
    this.module_ = emulator;
    return emulator;
  }

  KeepSave_() {
    const save = this.module_?.getSave();
    if (save && this.albumKey_) StoreSave(this.albumKey_, save).catch((error) => console.warn("save not kept:", error));
  }
}
