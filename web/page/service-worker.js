// Keeps the page's files, so that a later visit starts without the server.
// Every request goes to the network first, so that a new build is picked up
// as soon as it is served, and the kept copy answers only when the network
// does not: offline, or the server stopped.
"use strict";

var cacheName = "verlet-demo";
var pageFiles = [
    "./",
    "index.html",
    "page.js",
    "page.css",
    "icon.png",
    "icon-256.png",
    "manifest.webmanifest",
    "verlet-demo.js",
    "verlet-demo.wasm",
    "verlet-demo.data",
];

self.addEventListener("install", function (event) {
    event.waitUntil(caches.open(cacheName).then(function (cache) {
        return cache.addAll(pageFiles);
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener("activate", function (event) {
    event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", function (event) {
    var request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    event.respondWith(fetch(request).then(function (response) {
        if (response.ok) {
            var copy = response.clone();
            caches.open(cacheName).then(function (cache) { return cache.put(request, copy); });
        }
        return response;
    }).catch(function () {
        return caches.match(request, { ignoreSearch: true }).then(function (kept) {
            return kept || Response.error();
        });
    }));
});
