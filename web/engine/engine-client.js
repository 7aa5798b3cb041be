// The one client of the engine's worker (engine-worker.js; its messages are in web/ENGINE.md),
// used by the page and by the engine's tests. Each request gets a number, and its answer
// settles the promise that asked.
//   const engine = new EngineClient("engine-worker.js");
//   await engine.ready;
//   const entry = await engine.Add(1, file.name, await file.arrayBuffer());
//   const build = engine.Build([1, 2], { size: 8 }, (progress) => ...);
//   build.Cancel();  // build.answer is then {type: "cancelled"} at once, whatever the worker still sends
export class EngineClient {
  constructor(workerUrl = "engine-worker.js") {
    this.next_ = 1;
    this.waiting_ = new Map();  // req -> {resolve, reject, onProgress}
    this.stopped_ = null;       // why the worker can answer no more, once it cannot
    // Settles with the worker's "ready" message, or fails with why the engine did not start.
    this.ready = new Promise((resolve, reject) => { this.readyDone_ = { resolve, reject }; });
    this.ready.catch(() => {});
    this.worker_ = new Worker(workerUrl);
    this.worker_.onmessage = (event) => this.OnMessage_(event.data);
    this.worker_.onerror = (event) => this.Stop_(new Error(event.message || "the builder stopped"));
  }

  Add(id, name, bytes, allowLarge = false) {
    return this.Ask_({ type: "add", id, name, bytes, allowLarge }, [bytes]).answer;
  }
  Remove(id) { return this.Ask_({ type: "remove", id }).answer; }
  Preview(id, options = {}, index = 0) { return this.Ask_({ type: "preview", id, options, index }).answer; }
  Capacity() { return this.Ask_({ type: "capacity" }).answer; }
  Viewer() { return this.Ask_({ type: "viewer" }).answer; }
  // The paths (relative to the folder given) in the order the engine walks a folder, without
  // those it passes over: the positions of paths, as {type: "order", order: [...]}.
  WalkOrder(paths) { return this.Ask_({ type: "order", paths }).answer; }

  // A build of the kept files in album order: answer settles with the "built" message, or
  // fails with the engine's error (its leftOut on the error). Cancel() settles answer at once
  // with {type: "cancelled"}: no progress or answer of that build reaches the caller after it,
  // and the worker stops the build, so the next request does not wait for it. The files kept
  // stay kept.
  Build(ids, options = {}, onProgress = null) {
    const { req, answer } = this.Ask_({ type: "build", ids, options }, [], onProgress);
    const Cancel = () => {
      const waiting = this.waiting_.get(req);
      if (!waiting) return;  // answered, or cancelled already
      this.waiting_.delete(req);
      this.worker_.postMessage({ type: "cancel", req });
      waiting.resolve({ type: "cancelled", req });
    };
    return { answer, Cancel };
  }

  OnMessage_(message) {
    if (message.type === "ready") return this.readyDone_.resolve(message);
    if (message.type === "error" && message.req === 0) return this.Stop_(new Error(message.message));
    const waiting = this.waiting_.get(message.req);
    if (!waiting) return;  // a cancelled build's
    if (message.type === "progress") return waiting.onProgress?.(message);
    this.waiting_.delete(message.req);
    if (message.type === "error") {
      const error = new Error(message.message);
      error.leftOut = message.leftOut ?? [];
      waiting.reject(error);
    } else {
      waiting.resolve(message);
    }
  }

  // A worker that did not start, or ended, answers nothing more: every request still waiting,
  // and every later one, fails with the reason.
  Stop_(error) {
    this.stopped_ = error;
    this.readyDone_.reject(error);
    for (const waiting of this.waiting_.values()) waiting.reject(error);
    this.waiting_.clear();
  }

  Ask_(request, transfer = [], onProgress = null) {
    const req = this.next_++;
    if (this.stopped_) return { req, answer: Promise.reject(this.stopped_) };
    const answer = new Promise((resolve, reject) => this.waiting_.set(req, { resolve, reject, onProgress }));
    this.worker_.postMessage({ ...request, req }, transfer);
    return { req, answer };
  }
}
