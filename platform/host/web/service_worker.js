// Keeps the page's files so that it plays with no network. The build writes
// this file with the hash of the files it lists: a new build is a new
// worker, which fetches the new files while the old page plays on from its
// own copy, then takes over and drops the old copy; the next visit shows it.
// Each copy is named by the worker's scope as well as by the build, so that
// builds under other folders of the same site keep theirs.
const PREFIX = 'corvanel ' + self.registration.scope + ' ';
const CACHE = PREFIX + '@CORVANEL_SITE_HASH@';
const FILES = [@CORVANEL_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

// The older copies of this scope only. A scope is an address, which holds
// no space: the prefix, space included, matches no other scope's names.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The kept copy first (the page's address may carry settings after '?'),
// the network for anything else.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((kept) => kept || fetch(request)));
});
