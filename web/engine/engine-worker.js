// The engine's worker (see web/ENGINE.md): the page sends it files and asks for entries,
// previews, capacities and builds. Probes and previews run in one module instance kept for
// them; every build runs in a fresh instance of its own. An instance that traps or runs out
// of memory is dropped: a probe or preview then answers as the native reader's failure does,
// and a build finds the picture that stopped it, leaves it out and builds the rest. A
// cancelled build's instance is stopped at once, so the requests after it do not wait.
'use strict';
importScripts('zelvik-engine.js');

const kViewerPath = '/engine/viewer.bin';
const kReaderFailed = 'the picture reader failed on it (it crashed or ran out of memory)';
const files = new Map();  // id -> {name, bytes: Uint8Array}
let viewerBytes = null;
let listEngine = null;  // the instance for probes and previews
const queue = [];
let busy = false;

let answer = (message, transfer) => self.postMessage(message, transfer || []);

// A new module instance; lines it prints go to onLine. Resolves to {module, exited} where
// exited resolves with main's status or rejects when the instance aborts.
async function startEngine(onLine) {
  let exit, fail;
  const exited = new Promise((resolve, reject) => { exit = resolve; fail = reject; });
  exited.catch(() => {});
  const module = await ZelvikEngine({
    mainScriptUrlOrBlob: 'zelvik-engine.js',
    print: line => onLine && onLine(line, 'out'),
    printErr: line => onLine && onLine(line, 'err'),
    onExit: status => exit(status),
    quit: status => exit(status),
    onAbort: what => fail(new Error(String(what))),
  });
  module.FS.mkdir('/engine');
  module.FS.mkdir('/in');
  module.FS.writeFile(kViewerPath, viewerBytes);
  module.FS.chdir('/engine');
  return {module, exited};
}

// Ends every thread of an instance that is dropped (its main runs on one of them with
// PROXY_TO_PTHREAD): nothing of it runs on, and it is never called again.
function stopEngine(engine) {
  const threads = engine.module.PThread;
  for (const thread of [...threads.runningWorkers, ...threads.unusedWorkers]) thread.terminate();
  threads.runningWorkers.length = 0;
  threads.unusedWorkers.length = 0;
}

// A file's place in an instance's file system: its id keeps names apart, its own name is
// what messages show.
function pathOf(id) { return `/in/${id}/${files.get(id).name}`; }

function putFile(module, id) {
  try { module.FS.mkdir(`/in/${id}`); } catch (e) { /* there already */ }
  module.FS.writeFile(pathOf(id), files.get(id).bytes);
}

function takeJson(module, pointer) {
  const text = module.UTF8ToString(pointer);
  module._free(pointer);
  return JSON.parse(text);
}

function withString(module, text, use) {
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(text, pointer, size);
  try { return use(pointer); } finally { module._free(pointer); }
}

async function listInstance() {
  if (!listEngine) listEngine = await startEngine(null);
  return listEngine.module;
}

// Runs a call in the list instance; a trap drops the instance and gives null.
async function inList(call) {
  const module = await listInstance();
  try {
    return call(module);
  } catch (error) {
    stopEngine(listEngine);
    listEngine = null;
    return null;
  }
}

function cleanName(name) {
  const base = String(name || 'picture').split(/[\\/]/).pop().replace(/[\u0000-\u001f]/g, '');
  return base === '' || base === '.' || base === '..' ? 'picture' : base;
}

async function add(request) {
  files.set(request.id, {name: cleanName(request.name), bytes: new Uint8Array(request.bytes)});
  const size = files.get(request.id).bytes.length;
  const entry = await inList(module => {
    putFile(module, request.id);
    const result = withString(module, pathOf(request.id), path => takeJson(module, module._zelvik_probe(path, request.allowLarge ? 1 : 0)));
    module.FS.unlink(pathOf(request.id));
    return result;
  });
  const result = entry || {added: false, reason: kReaderFailed};
  if (!result.added) {
    files.delete(request.id);
    answer({type: 'entry', req: request.req, id: request.id, added: false, reason: result.reason});
    return;
  }
  files.get(request.id).format = result.format;
  answer({type: 'entry', req: request.req, id: request.id, added: true, kind: result.kind, typeText: result.typeText,
          size, pictures: result.pictures, width: result.width, height: result.height});
}

async function preview(request) {
  const file = files.get(request.id);
  if (!file) return answer({type: 'preview', req: request.req, id: request.id, failed: true, reason: 'no such file'});
  const shown = await inList(module => {
    putFile(module, request.id);
    const screen = module._malloc(240 * 160 * 4), thumb = module._malloc(240 * 160 * 4);
    try {
      const result = withString(module, pathOf(request.id), path => withString(module, JSON.stringify(request.options || {}),
        options => takeJson(module, module._zelvik_preview(path, file.format, options, screen, thumb))));
      if (!result.failed) {
        result.rgba = module.HEAPU8.slice(screen, screen + result.width * result.height * 4).buffer;
        result.thumb = module.HEAPU8.slice(thumb, thumb + result.thumbWidth * result.thumbHeight * 4).buffer;
      }
      return result;
    } finally {
      module._free(screen);
      module._free(thumb);
      module.FS.unlink(pathOf(request.id));
    }
  });
  const result = shown || {failed: true, reason: kReaderFailed};
  const message = Object.assign({type: 'preview', req: request.req, id: request.id}, result);
  answer(message, result.failed ? [] : [result.rgba, result.thumb]);
}

// The page's files of a folder, by their paths relative to it, in the order its walk takes them.
async function order(request) {
  const result = await inList(module => withString(module, JSON.stringify(request.paths || []),
                                                   paths => takeJson(module, module._zelvik_walk_order(paths))));
  if (!result) return answer({type: 'error', req: request.req, message: 'the folder could not be ordered'});
  answer({type: 'order', req: request.req, order: result.order});
}

async function capacity(request) {
  const result = await inList(module => takeJson(module, module._zelvik_capacity()));
  answer({type: 'capacity', req: request.req, sizes: result ? result.sizes : []});
}

// The command line's arguments for the page's options.
function buildArguments(options) {
  const args = ['build', '-o', '/engine/Album.gba', '--json', '--jobs', String(Math.max(1, Math.min(3, (self.navigator && navigator.hardwareConcurrency || 2) - 1)))];
  const o = options || {};
  if (o.size) args.push('--size', String(o.size));
  if (o.pad) args.push(`--pad=${o.pad}`);
  if (o.best) args.push('--best');
  if (o.shape) args.push('--shape', String(o.shape));
  if (o.colour) args.push('--colour', String(o.colour));
  if (o.dither) args.push(`--dither=${Number(o.dither)}`);
  if (o.brighten) args.push('--brighten');
  if (o.colourManaged === false) args.push('--no-colour-managed');
  else if (o.colourManaged) args.push('--colour-managed');
  if (o.name !== undefined) args.push(`--name=${String(o.name)}`);
  if (o.captions === false) args.push('--no-captions');
  if (o.rotate === false) args.push('--no-rotate');
  if (o.allowLarge) args.push('--allow-large');
  args.push('--');
  return args;
}

// What a cancel of a build sends through the steps that await it.
class Cancelled extends Error {}

// The build running now: its req, whether it was cancelled, and how its instance is stopped.
let running = null;

// One build of a running build (run) in a fresh instance. Resolves to {status, album, facts,
// lines}; rejects when the instance aborted, or with Cancelled when run was cancelled.
async function buildOnce(run, ids, options, onLine) {
  const lines = [];
  const starting = startEngine((line, stream) => {
    lines.push(line);
    if (stream === 'err' && onLine) onLine(line);
  });
  // A cancel while the instance loads does not wait for it; the instance is stopped once there.
  starting.then(engine => { if (run.cancelled) stopEngine(engine); }, () => {});
  const engine = await Promise.race([starting, run.stopped]);
  try {
    for (const id of ids) putFile(engine.module, id);
    engine.module.callMain(buildArguments(options).concat(ids.map(pathOf)));
    const status = await Promise.race([engine.exited, run.stopped]);
    let album = null;
    try { album = engine.module.FS.readFile('/engine/Album.gba'); } catch (e) { /* none written */ }
    const factsLine = lines.find(line => line.startsWith('{'));
    return {status, album, facts: factsLine ? JSON.parse(factsLine) : null, lines};
  } finally {
    stopEngine(engine);
  }
}

function idOfPath(path) {
  const match = /^\/in\/([^/]+)\//.exec(path || '');
  if (!match) return null;
  for (const id of files.keys()) if (String(id) === match[1]) return id;
  return null;
}

async function build(request) {
  if (cancelled.delete(request.req)) return;  // cancelled before it started: answered already
  const run = {req: request.req, cancelled: false};
  run.stopped = new Promise((resolve, reject) => { run.stop = () => { run.cancelled = true; reject(new Cancelled()); }; });
  run.stopped.catch(() => {});
  running = run;
  try {
    await buildAnswering(request, run, (message, transfer) => { if (!run.cancelled) answer(message, transfer); });
  } catch (error) {
    if (!run.cancelled) throw error;
  } finally {
    running = null;
  }
}

async function buildAnswering(request, run, answer) {
  const ids = (request.ids || []).filter(id => files.has(id));
  const stopped = [];  // pictures that stopped an instance, left out
  let built = null;
  let left = ids.slice();
  for (;;) {
    try {
      built = await buildOnce(run, left, request.options, line => {
        const match = /^pictures? (\d+)(?:-\d+)?\/(\d+)/.exec(line);
        if (match) answer({type: 'progress', req: request.req, done: Number(match[1]) - 1, total: Number(match[2]), step: line.replace(/\/in\/[^/]+\//g, '')});
      });
      break;
    } catch (error) {
      if (error instanceof Cancelled) throw error;
      // Which picture stopped it: each alone, in an instance of its own.
      const culprits = [];
      for (const id of left) {
        try {
          await buildOnce(run, [id], Object.assign({}, request.options, {pad: 'none'}), null);
        } catch (e) {
          if (e instanceof Cancelled) throw e;
          culprits.push(id);
        }
      }
      if (culprits.length === 0) {
        answer({type: 'error', req: request.req, message: `the engine stopped: ${error.message}`});
        return;
      }
      stopped.push(...culprits);
      left = left.filter(id => !culprits.includes(id));
      if (left.length === 0) break;
    }
  }
  const leftOut = stopped.map(id => ({id, name: files.get(id).name, reason: kReaderFailed}));
  const facts = built && built.facts;
  if (facts) {
    for (const item of facts.left_out.concat(facts.damaged.map(d => Object.assign({damaged: true}, d)))) {
      const id = idOfPath(item.path);
      leftOut.push({id, name: id === null ? item.path : files.get(id).name, reason: item.reason, damaged: !!item.damaged});
    }
  }
  const report = built ? built.lines.filter(line => line.startsWith('zelvik-album:')).map(line => line.replace(/\/in\/[^/]+\//g, '').replace(/\/engine\//g, '')) : [];
  if (!built || !built.album || !facts || !facts.written) {
    answer({type: 'error', req: request.req, message: report.join('\n') || 'no picture could be put in the album', leftOut});
    return;
  }
  answer({type: 'built', req: request.req, album: built.album.buffer, name: 'Album.gba', pictures: facts.pictures, leftOut, report},
         [built.album.buffer]);
}

async function handle(request) {
  switch (request.type) {
    case 'add': return add(request);
    case 'remove': files.delete(request.id); return answer({type: 'removed', req: request.req, id: request.id});
    case 'preview': return preview(request);
    case 'capacity': return capacity(request);
    case 'order': return order(request);
    case 'build': return build(request);
    case 'viewer': return answer({type: 'viewer', req: request.req, bytes: viewerBytes.slice().buffer});
    default: return answer({type: 'error', req: request.req, message: `unknown request '${request.type}'`});
  }
}

async function next() {
  if (busy) return;
  busy = true;
  while (queue.length) {
    const request = queue.shift();
    try { await handle(request); } catch (error) { answer({type: 'error', req: request.req, message: String(error && error.message || error)}); }
  }
  busy = false;
}

// Builds cancelled while they wait in the queue: they never start.
const cancelled = new Set();

// A build runs in its instance's own threads, so a cancel is read while it runs: the build is
// answered at once, its instance stopped, and the queue goes on with the next request.
self.onmessage = event => {
  const request = event.data || {};
  if (request.type === 'cancel') {
    if (running && running.req === request.req) running.stop();
    else if (queue.some(waiting => waiting.type === 'build' && waiting.req === request.req)) cancelled.add(request.req);
    self.postMessage({type: 'cancelled', req: request.req});
    return;
  }
  queue.push(request);
  if (viewerBytes) next();
};

(async () => {
  try {
    if (!self.crossOriginIsolated) throw new Error('the page is not cross-origin isolated: the engine needs threads (serve it with COOP/COEP headers or the service worker)');
    const response = await fetch('viewer.bin');
    if (!response.ok) throw new Error(`viewer.bin: ${response.status}`);
    viewerBytes = new Uint8Array(await response.arrayBuffer());
    await listInstance();
    answer({type: 'ready', version: '1.0', formats: ['JPEG', 'PNG', 'GIF', 'BMP', 'TIFF', 'WebP', 'TGA', 'PNM', 'PSD', 'ICO', 'PCX', 'SGI', 'HDR', 'DDS', 'XPM', 'XBM', 'IFF', 'RAS', 'WBMP', 'PICT']});
    next();
  } catch (error) {
    answer({type: 'error', req: 0, message: String(error && error.message || error)});
  }
})();
