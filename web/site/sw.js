// Offline copy of the site: every file of it cached at install, served cache-first. The
// version line is stamped at build time, so a new build replaces the old copy.
'use strict';
const VERSION = 'dev';
const CACHE = 'aloft-' + VERSION;
const FILES = ['./', 'index.html', 'app.js', 'page.css', 'aloft.js', 'aloft.wasm', 'aloft.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('aloft-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  // The page with any query is the same page.
  const key = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html')
    ? new Request(new URL('index.html', self.registration.scope)) : event.request;
  event.respondWith(caches.open(CACHE).then((c) => c.match(key, { ignoreSearch: true }).then((hit) =>
    hit || fetch(event.request))));
});
