// Keeps the page's files, so that a later visit starts at once, also when the
// server is stopped or does not answer. Each build has a worker of its own
// (the build's identity below is written in when the page is built), which
// keeps that build's files as a whole in a cache of its own: the kept copy is
// answered first, and the browser's check for a new worker, in the
// background, finds a new build, whose worker fetches all of it before it
// replaces the old copy, never a mix of the two. Other requests go to the
// network, and a kept copy answers when the network does not within a few
// seconds.
"use strict";

var build = "@BUILD@";
var cacheName = "verlet-demo-" + build;
var networkSeconds = 4;
var pageFiles = [
    "./",
    "index.html",
    "page.js",
    "page.css",
    "icon.png",
    "icon-256.png",
    "manifest.webmanifest",
    "build.json",
    "verlet-demo.js",
    "verlet-demo.wasm",
    "verlet-demo.data",
];

function pageFile(url) {
    var path = new URL(url).pathname;
    var scope = new URL(self.registration.scope).pathname;
    return path.indexOf(scope) === 0 && pageFiles.indexOf(path.slice(scope.length) || "./") >= 0;
}

// All of the build's files, fresh from the server, and only when they are
// the files of this worker's build.
function keepBuild() {
    return fetch("build.json", { cache: "reload" }).then(function (response) {
        return response.json();
    }).then(function (info) {
        if (info.build !== build) {
            throw new Error("the server holds another build");
        }
        return Promise.all(pageFiles.map(function (file) {
            return fetch(file, { cache: "reload" }).then(function (response) {
                if (!response.ok) {
                    throw new Error(file + ": " + response.status);
                }
                return [file, response];
            });
        }));
    }).then(function (answers) {
        return caches.open(cacheName).then(function (cache) {
            return Promise.all(answers.map(function (answer) {
                return cache.put(answer[0], answer[1]);
            }));
        });
    });
}

self.addEventListener("install", function (event) {
    event.waitUntil(keepBuild().then(function () {
        return self.skipWaiting();
    }));
});

// The copies of earlier builds go once this one is complete and in charge.
self.addEventListener("activate", function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name !== cacheName;
        }).map(function (name) {
            return caches.delete(name);
        }));
    }).then(function () {
        return self.clients.claim();
    }));
});

// The network's answer, or a failure after networkSeconds.
function networkWithin(request) {
    return new Promise(function (resolve, reject) {
        var timer = setTimeout(function () { reject(new Error("no answer")); }, networkSeconds * 1000);
        fetch(request).then(function (response) {
            clearTimeout(timer);
            resolve(response);
        }, function (error) {
            clearTimeout(timer);
            reject(error);
        });
    });
}

self.addEventListener("fetch", function (event) {
    var request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    if (pageFile(request.url)) {
        event.respondWith(caches.open(cacheName).then(function (cache) {
            return cache.match(request, { ignoreSearch: true });
        }).then(function (kept) {
            return kept || fetch(request);
        }));
        return;
    }
    event.respondWith(networkWithin(request).then(function (response) {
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
