// The builder and the emulator run threads, which browsers allow only in a cross-origin
// isolated page. A host that cannot send the two headers gets them from our service worker
// (sw.js), which also keeps the site for use offline; the page is loaded once more when the
// worker has first taken it over, as only then do the headers apply.
(function () {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const reloadedKey = "zelvik-isolation-reload";
  // An isolated page forgets the reload at once, so that a later load that comes without the
  // headers (the worker being replaced meanwhile) is mended the same way.
  if (window.crossOriginIsolated) sessionStorage.removeItem(reloadedKey);
  navigator.serviceWorker.register("sw.js").then(function (registration) {
    if (window.crossOriginIsolated) return;
    const reloadOnce = function () {
      // A browser that will not isolate the page even with the headers is not asked again.
      if (sessionStorage.getItem(reloadedKey)) return;
      sessionStorage.setItem(reloadedKey, "1");
      window.location.reload();
    };
    if (navigator.serviceWorker.controller) reloadOnce();
    else navigator.serviceWorker.addEventListener("controllerchange", reloadOnce, { once: true });
    registration.update().catch(function () {});
  }, function (error) {
    console.warn("service worker not registered:", error);
  });
})();
