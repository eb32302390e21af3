"use strict";
// Keeps every file of one build of the page, so that after one visit the
// game starts and plays without the network. The build's files and their
// SHA-256 are written in below when the site is made; the cache is named by
// them, so a new build is a new cache, filled whole before it takes over and
// the old one dropped. The page's storage (the jackpot) is not a cache and
// is never touched here.
const BUILD = "@BUILD@";
const FILES = @FILES@;
const CACHE = "quorva-" + BUILD;

const hex = buffer => Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, "0")).join("");

// A file as this build made it: the copy the browser already holds when it
// is this build's (the page has just loaded most of them; the page itself
// under the folder's address, as a visitor comes to it), else fresh from the
// server; a file that differs even then (a build half copied) fails the
// install, and the old build stays.
async function fetchChecked(name, sha256, init) {
  let response;
  try {
    response = await fetch(new Request(name, init));
  } catch (e) {
    if (init.cache === "only-if-cached") return null;  // not held
    throw e;
  }
  if (!response.ok) {
    if (init.cache === "only-if-cached") return null;
    throw new Error(name + ": " + response.status);
  }
  const digest = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  return digest === sha256 ? response : null;
}

async function fetchFile(name, sha256) {
  for (const held of name === "index.html" ? ["./", name] : [name]) {
    const response = await fetchChecked(held, sha256, { cache: "only-if-cached", mode: "same-origin" });
    if (response) return response;
  }
  return fetchChecked(name, sha256, { cache: "reload" });
}

async function fill() {
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.map(async ([name, sha256]) => {
    const response = await fetchFile(name, sha256);
    if (!response) throw new Error(name + ": not this build's file");
    await cache.put(name, response);
  }));
}

self.addEventListener("install", event => {
  event.waitUntil(fill().then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith("quorva-") && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The page and its files from this build's cache; anything else from the
// network. A visit to the folder is a visit to its page, whatever its query.
self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = request.mode === "navigate"
      ? await cache.match("index.html")
      : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
