// Keeps the app shell (this build's page, scripts, wasm and assets) so that the game starts without
// the network; the game's own requests to the server always go to the network.
'use strict';
const VERSION = /*VERSION*/'dev';
const SHELL = /*SHELL*/[];
const CACHE = 'tessarune-' + VERSION;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('tessarune-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page names the scale package of its device, to be kept with the shell.
self.addEventListener('message', event => {
  const keep = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  const mine = keep.filter(name => typeof name === 'string' && /^assets-s[1-4]\.[0-9a-f]{8,}\.(js|data)$/.test(name));
  if (mine.length) event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(mine)));
});

// Content-hashed names never change: from the cache. The page and the manifest: from the network
// when it answers, else from the cache.
const hashed = path => /\.[0-9a-f]{8,}\.[a-z]+$/.test(path);

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin || url.pathname.endsWith('.php')) return;
  if (hashed(url.pathname)) {
    event.respondWith(caches.match(request).then(hit => hit || fetch(request).then(response => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(CACHE).then(cache => cache.put(request, copy));
      }
      return response;
    })));
    return;
  }
  event.respondWith(fetch(request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then(hit => hit || (request.mode === 'navigate' ? caches.match('./') : Response.error()))));
});
