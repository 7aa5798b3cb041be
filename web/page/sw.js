// Keeps the site for use offline and gives every page of it the headers of cross-origin
// isolation, which static hosts often cannot send.
const kCache = "zelvik-site-v1";
// Everything the page needs to work with no network: the page, the builder and the emulator.
const kSiteFiles = [
  "./", "index.html", "about.html", "style.css", "icon.svg", "manifest.webmanifest", "isolation.js",
  "app.js", "picture-list.js", "engine-client.js", "player.js", "saves.js", "about.js",
  "engine-worker.js", "zelvik-engine.js", "zelvik-engine.wasm", "zelvik-engine.worker.js", "viewer.bin",
  "engine-notices.txt", "mgba/mgba.js", "mgba/mgba.wasm", "mgba/LICENSE.txt",
];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // One file missing from a site (an older engine without its notices) must not keep the
    // others from being kept.
    await Promise.all(kSiteFiles.map(async (file) => {
      try {
        const response = await fetch(file, { cache: "no-cache" });
        if (response.ok) await cache.put(file, response);
      } catch (error) { /* offline while installing: kept at the next visit */ }
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

function Isolated(response) {
  // Opaque responses (another origin's) cannot be given headers; they pass as they are.
  if (response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The network first, so that a new version of the site is seen at once; what it answers is
  // kept, and when it cannot be reached what was kept is used.
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok && response.type === "basic") await cache.put(request, response.clone());
      return Isolated(response);
    } catch (error) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return Isolated(kept);
      throw error;
    }
  })());
});
