// Promises over engine-worker.js's messages (web/ENGINE.md), for the page and the tests:
//   const engine = new ZelvikEngineClient('engine-worker.js');
//   await engine.ready;  const entry = await engine.add(1, file.name, await file.arrayBuffer());
//   const built = await engine.build([1, 2], {size: 8}, progress => ...);  engine.cancel();
// Cancelling a build ends the worker and starts a new one with the files it held.
'use strict';
class ZelvikEngineClient {
  constructor(workerUrl = 'engine-worker.js') {
    this.workerUrl = workerUrl;
    this.nextReq = 1;
    this.pending = new Map();
    this.kept = new Map();  // id -> {name, bytes}: what a new worker is given again
    this.start();
  }

  start() {
    this.worker = new Worker(this.workerUrl);
    this.ready = new Promise((resolve, reject) => { this.readyDone = {resolve, reject}; });
    this.worker.onmessage = event => this.receive(event.data);
    this.worker.onerror = event => this.failAll(new Error(event.message || 'the engine stopped'));
  }

  receive(message) {
    if (message.type === 'ready') return this.readyDone.resolve(message);
    if (message.type === 'error' && message.req === 0) return this.readyDone.reject(new Error(message.message));
    const waiting = this.pending.get(message.req);
    if (!waiting) return;
    if (message.type === 'progress') return waiting.progress && waiting.progress(message);
    this.pending.delete(message.req);
    if (message.type === 'error') {
      const error = new Error(message.message);
      error.leftOut = message.leftOut || [];
      waiting.reject(error);
    } else {
      waiting.resolve(message);
    }
  }

  failAll(error) {
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
  }

  async send(message, transfer, progress) {
    await this.ready;
    const req = this.nextReq++;
    return new Promise((resolve, reject) => {
      this.pending.set(req, {resolve, reject, progress, type: message.type});
      this.worker.postMessage(Object.assign({req}, message), transfer || []);
    });
  }

  async add(id, name, bytes, allowLarge = false) {
    const copy = bytes.slice(0);
    const entry = await this.send({type: 'add', id, name, bytes, allowLarge}, [bytes]);
    if (entry.added) this.kept.set(id, {name, bytes: copy, allowLarge});
    return entry;
  }

  remove(id) {
    this.kept.delete(id);
    return this.send({type: 'remove', id});
  }

  preview(id, options = {}, index = 0) { return this.send({type: 'preview', id, options, index}); }
  capacity() { return this.send({type: 'capacity'}); }
  viewer() { return this.send({type: 'viewer'}); }

  build(ids, options = {}, progress = null) {
    const promise = this.send({type: 'build', ids, options}, [], progress);
    this.building = promise;
    return promise;
  }

  // Stops a running build: its promise rejects with error.cancelled set.
  async cancel() {
    const cancelled = new Error('the build was cancelled');
    cancelled.cancelled = true;
    this.worker.terminate();
    this.failAll(cancelled);
    this.start();
    for (const [id, file] of this.kept) await this.send({type: 'add', id, name: file.name, bytes: file.bytes.slice(0), allowLarge: file.allowLarge});
  }
}
if (typeof self !== 'undefined') self.ZelvikEngineClient = ZelvikEngineClient;
