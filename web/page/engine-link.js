// The page's side of the engine worker's messages (engine-worker.js): each request gets a
// number, and its answer settles the promise that asked.
export class EngineLink {
  constructor(onReady, onFailed) {
    this.next_ = 1;
    this.waiting_ = new Map();
    this.worker_ = new Worker("engine-worker.js");
    this.worker_.onmessage = (event) => this.OnMessage_(event.data, onReady, onFailed);
    this.worker_.onerror = (event) => onFailed(event.message || "the builder could not be started");
  }

  OnMessage_(message, onReady, onFailed) {
    if (message.type === "ready") return onReady(message);
    if (message.type === "error" && message.req === 0) return onFailed(message.message);
    const waiting = this.waiting_.get(message.req);
    if (!waiting) return;
    if (message.type === "progress") return waiting.onProgress?.(message);
    this.waiting_.delete(message.req);
    if (message.type === "error") waiting.reject(new Error(message.message));
    else waiting.resolve(message);
  }

  Ask_(request, transfer = [], onProgress = null) {
    const req = this.next_++;
    const answer = new Promise((resolve, reject) => this.waiting_.set(req, { resolve, reject, onProgress }));
    this.worker_.postMessage({ ...request, req }, transfer);
    return { req, answer };
  }

  Add(id, name, bytes) { return this.Ask_({ type: "add", id, name, bytes }, [bytes]).answer; }
  Remove(id) { return this.Ask_({ type: "remove", id }).answer; }
  Preview(id, options, index = 0) { return this.Ask_({ type: "preview", id, options, index }).answer; }
  Capacity() { return this.Ask_({ type: "capacity" }).answer; }

  // The build's answer, and a way to stop it at its next picture. A cancelled build is
  // settled here at once: whatever the worker still sends for it is dropped, so the page never
  // waits on the worker's word for it.
  Build(ids, options, onProgress) {
    const { req, answer } = this.Ask_({ type: "build", ids, options }, [], onProgress);
    const cancel = () => {
      const waiting = this.waiting_.get(req);
      if (!waiting) return;
      this.waiting_.delete(req);
      this.worker_.postMessage({ type: "cancel", req });
      waiting.resolve({ type: "cancelled", req });
    };
    return { answer, cancel };
  }
}
