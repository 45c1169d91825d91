// Music Box's service worker: it keeps every file of one build in a cache named after that
// build's hash, so that after a first visit the app starts with no network at all. The build
// writes the hash and the file list in (web/OfflineStamp.cmake); a new build served is a new
// worker, which fills its own cache before it takes over and then deletes the old one. The page
// that is open keeps playing what it loaded; the next start is the new build.
'use strict';

const BUILD = '@MUSICBOX_BUILD@';
const FILES = [/* @MUSICBOX_FILES@ */];
const PREFIX = 'musicbox-';
const CACHE = PREFIX + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Asked again of the server, so that a file the HTTP cache kept from the last build does not
    // land in this one's; a file that has not changed comes back as a short "not modified".
    await cache.addAll(FILES.map((file) => new Request(file, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The folder's address is its start page; a page's address may carry flags in its query.
    const url = new URL(request.url);
    if (url.pathname.endsWith('/')) url.pathname += 'index.html';
    const kept = await cache.match(url.href, {ignoreSearch: request.mode === 'navigate'});
    return kept || fetch(request);
  })());
});
