// The trainer offline: this worker keeps the whole site in one cache named after the build, serves
// it from there (so a reload with nothing changed costs nothing, and no network is needed at all
// after the first load), and tells the page when a newer build is ready. The build writes the
// version and the list of files below (scripts/web-sw.py).
"use strict";
const VERSION = "__VERSION__";
const CACHE = "skelmir-" + VERSION;
// The whole site but the asset packages and the help slides (each page uses those of one density,
// and names them).
const PRECACHE = __PRECACHE__;

self.addEventListener("install", (event) => {
  // Each file is checked with the server (the browser's own cache answers "not modified" for what
  // the page has just loaded), so installing after a first load costs only what the page did not
  // load yet.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PRECACHE.map((u) => new Request(u, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("skelmir-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("message", (event) => {
  const m = event.data || {};
  if (m.type === "activate") self.skipWaiting();
  // The asset packages and help slides of the page's density: kept too (the browser's own cache has
  // the packages, loaded just now). The page hears when all are kept, or how many could not be.
  if (m.type === "keep" && Array.isArray(m.urls)) {
    event.waitUntil(caches.open(CACHE).then(async (cache) => {
      let missing = 0;
      for (const u of m.urls) {
        const url = new URL(u, self.registration.scope);
        if (url.origin !== self.location.origin || (await cache.match(url))) continue;
        try {
          const r = await fetch(url, { cache: "no-cache" });
          if (r.ok) await cache.put(url, r);
          else missing++;
        } catch (e) {
          missing++;
        }
      }
      if (event.source) event.source.postMessage({ type: "kept", missing });
    }));
  }
  if (m.type === "version" && event.source) event.source.postMessage({ type: "version", version: VERSION });
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The app's page under any query is the one page (a web view's page in its frame is its own).
    const scope = new URL("./", self.registration.scope);
    const appPage = url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html";
    const key = appPage ? scope.href : url.origin + url.pathname;
    const hit = (await cache.match(key)) || (await cache.match(req, { ignoreSearch: true }));
    if (hit) return hit;
    try {
      const r = await fetch(req);
      // The site's own files are kept as they come (what the page fetches later: help slides, a
      // page's picture); answers that are not files are not.
      if (r.ok && r.type === "basic" && !url.pathname.endsWith("/sw.js")) cache.put(key, r.clone());
      return r;
    } catch (e) {
      if (req.mode === "navigate" && req.destination === "document") {
        const page = await cache.match(scope.href);
        if (page) return page;
      }
      return new Response("offline, and this file was never loaded", { status: 503, headers: { "Content-Type": "text/plain" } });
    }
  })());
});
