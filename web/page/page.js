// The page around the program: it sizes the canvas to the viewport at the
// program's aspect ratio, says "click or press Tab to start" until the canvas
// first gets focus (that click is also what lets the page start its sound),
// "paused" while the canvas is without focus, shows the program's error box
// and every load failure in the error panel, gives the on-screen controls
// that press the program's keys and the one that downloads the session, and
// says when the program has ended, with a control that starts it again. It
// loads the program itself, with a progress bar in bytes of the whole (the
// sizes come from build.json), and names the file that failed. The live
// region says what is true now: loading, running, paused, ended or the error.
"use strict";

var Module = (function () {
    var canvas = document.getElementById("canvas");
    var stage = document.getElementById("stage");
    var start = document.getElementById("start");
    var startText = document.getElementById("start-text");
    var progress = document.getElementById("progress");
    var progressText = document.getElementById("progress-text");
    var paused = document.getElementById("paused");
    var ended = document.getElementById("ended");
    var endedText = document.getElementById("ended-text");
    var startAgain = document.getElementById("start-again");
    var status = document.getElementById("status");
    var panel = document.getElementById("error");
    var body = document.body;

    var ready = false; // the program has started running
    var finished = false; // ended, or stopped by an error
    var loadingNow = true;
    // With reduced motion asked for, nothing moves until a click says so
    // (as always), and the page says why it waits.
    var reducedMotion = window.matchMedia && matchMedia("(prefers-reduced-motion: reduce)").matches;
    var waitingText = reducedMotion ?
        "paused for reduced motion — click or press Tab to run the demo" : "click or press Tab to start";

    function announce(text) {
        status.textContent = text;
    }

    // What the live region says for each overlay, or for none (running).
    function stateText(overlay) {
        if (overlay === start) return loadingNow ? "loading: " + progressText.textContent : startText.textContent;
        if (overlay === paused) return "paused — click to continue";
        if (overlay === ended) return endedText.textContent;
        return "running";
    }

    function showOnly(overlay) {
        [start, paused, ended].forEach(function (o) { o.hidden = o !== overlay; });
        announce(stateText(overlay));
        body.classList.toggle("idle", overlay === start || overlay === paused);
    }

    // The canvas takes the largest size of the program's aspect ratio that
    // the stage holds; the back buffer follows it in device pixels.
    function fitCanvas() {
        var size = (window.Module && Module.verletClientSize) || [canvas.width, canvas.height];
        var aspect = size[0] / size[1];
        var area = stage.getBoundingClientRect();
        var width = Math.max(1, Math.floor(Math.min(area.width, area.height * aspect)));
        var height = Math.max(1, Math.floor(width / aspect));
        canvas.style.setProperty("width", width + "px", "important");
        canvas.style.setProperty("height", height + "px", "important");
    }
    if (window.ResizeObserver) new ResizeObserver(fitCanvas).observe(stage);
    window.addEventListener("resize", fitCanvas);
    fitCanvas();

    function showError(text) {
        finished = true;
        panel.textContent = text;
        panel.hidden = false;
        announce("error: " + text);
        body.classList.add("finished");
        body.classList.remove("idle");
        [start, paused].forEach(function (o) { o.hidden = true; });
    }

    function loadFailed(what) {
        if (!finished) showError("The demo could not be loaded: " + what);
    }

    // A tap or click while loading is remembered (the canvas keeps the
    // focus) and the program starts once it is ready; the progress stays.
    canvas.addEventListener("focus", function () {
        if (finished) return;
        if (!ready) {
            startText.textContent = loadingNow ? "loading… the demo starts once it is loaded" : "starting…";
            return;
        }
        showOnly(null);
    });
    canvas.addEventListener("blur", function () {
        if (ready && !finished) showOnly(paused);
    });

    // Each control presses its key: the same key message as the keyboard's.
    // The canvas keeps (or first gets) the focus, so the program runs.
    document.querySelectorAll("#controls button[data-key]").forEach(function (button) {
        button.addEventListener("mousedown", function (event) { event.preventDefault(); });
        button.addEventListener("click", function () {
            canvas.focus();
            if (Module._verletPressKey && !finished) Module._verletPressKey(Number(button.dataset.key));
        });
    });

    // "Download this session": the program's recording of it (so far, or as
    // it ended), saved as a file that the desktop's verlet-demo --replay and
    // verlet-capture --replay play back.
    var download = document.getElementById("download");
    download.addEventListener("mousedown", function (event) { event.preventDefault(); });
    download.addEventListener("click", function () {
        if (Module._verletOfferSession && !finished) Module._verletOfferSession();
        if (!Module.verletSession) return;
        var link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([Module.verletSession], { type: "text/plain" }));
        link.download = "verlet-session.txt";
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    });

    // "Replay a session": the page starts again with the chosen recording,
    // which the program finds in its file system and plays instead of a live
    // session (verlet-demo --replay on the desktop).
    var replay = document.getElementById("replay");
    var replayFile = document.getElementById("replay-file");
    var replayKey = "verlet-replay";
    replay.addEventListener("mousedown", function (event) { event.preventDefault(); });
    replay.addEventListener("click", function () { replayFile.click(); });
    replayFile.addEventListener("change", function () {
        var file = replayFile.files[0];
        if (!file) return;
        file.text().then(function (text) {
            try {
                sessionStorage.setItem(replayKey, text);
            } catch (e) {
                showError("The session cannot be replayed: the browser would not keep it.");
                return;
            }
            location.reload();
        });
    });
    var replayText = null;
    try {
        replayText = sessionStorage.getItem(replayKey);
        sessionStorage.removeItem(replayKey);
    } catch (e) {}

    // The program ends through exit(), which unwinds out of it as an
    // exception: that is its normal end, not an error of the page.
    function isExit(thrown) {
        return thrown && thrown.name === "ExitStatus";
    }
    // A failed download of the packed assets is thrown from its request.
    function failureText(thrown, message) {
        var text = String((thrown && thrown.message) || thrown || message || "unknown error");
        var found = / : (\S+)$/.exec(text);
        if (found) {
            var name = found[1].replace(/^.*\//, "");
            return name + ": " + (text.slice(0, found.index) || "the download failed");
        }
        if (/^NetworkError for: /.test(text)) {
            return text.replace(/^NetworkError for: (?:.*\/)?/, "") + ": the download failed";
        }
        return text;
    }
    // Notices of the browser that are no error of the page.
    function notice(text) {
        return /ResizeObserver loop/.test(String(text || ""));
    }
    window.addEventListener("error", function (event) {
        if (notice(event.message)) {
            event.preventDefault();
        } else if (isExit(event.error)) {
            event.preventDefault();
        } else if (!ready) {
            loadFailed(failureText(event.error, event.message));
        }
    });
    window.addEventListener("unhandledrejection", function (event) {
        if (notice(event.reason && (event.reason.message || event.reason))) {
            event.preventDefault();
        } else if (isExit(event.reason)) {
            event.preventDefault();
        } else if (!ready) {
            loadFailed(failureText(event.reason));
        }
    });

    // Opened as a file the browser lets the page read none of its parts.
    if (location.protocol === "file:") {
        showError("The demo could not be loaded: the page was opened as a file.\n" +
            "It must be served over HTTP: serve its folder (scripts/run --web, or any static web server) " +
            "and open the address the server gives.");
    }

    // The page's files are kept for the next visit, which then works without
    // the server; fetched once the program runs, so as not to slow its start.
    function keepForNextVisit() {
        if ("serviceWorker" in navigator && window.isSecureContext) {
            navigator.serviceWorker.register("service-worker.js").catch(function () {});
        }
    }

    // Loading: the program's script, its WebAssembly and its data file, each
    // read as it comes in, counted against the sizes build.json gives.
    var expectedSizes = {};
    var loadedBytes = {};
    var kept = null; // what a new start runs again: { wasm, data, script }
    var lastAnnounced = -1;

    function megabytes(bytes) {
        return (bytes / 1e6).toFixed(1);
    }

    function showProgress() {
        var loaded = 0;
        var total = 0;
        var known = true;
        ["verlet-demo.js", "verlet-demo.wasm", "verlet-demo.data"].forEach(function (name) {
            loaded += loadedBytes[name] || 0;
            if (expectedSizes[name] === undefined) known = false;
            total += expectedSizes[name] || 0;
        });
        progress.hidden = false;
        if (known && total > 0) {
            progress.max = total;
            progress.value = Math.min(loaded, total);
            progressText.textContent = megabytes(loaded) + " of " + megabytes(total) + " MB";
        } else {
            progress.removeAttribute("value");
            progressText.textContent = megabytes(loaded) + " MB";
        }
        // Read out at every quarter, not at every chunk.
        var quarter = known && total > 0 ? Math.floor(4 * loaded / total) : -1;
        if (quarter !== lastAnnounced && loadingNow && !start.hidden) {
            lastAnnounced = quarter;
            announce(stateText(start));
        }
    }

    function failure(text) {
        var error = new Error(text);
        error.verletLoad = true;
        return error;
    }

    function fetchPart(name) {
        return fetch(name).then(function (response) {
            if (!response.ok) {
                throw failure(name + (response.status === 404 ? ": not found on the server (404)" :
                    ": the server answered " + response.status));
            }
            if (!response.body || !response.body.getReader) {
                return response.arrayBuffer().then(function (buffer) {
                    loadedBytes[name] = buffer.byteLength;
                    showProgress();
                    return new Uint8Array(buffer);
                });
            }
            var reader = response.body.getReader();
            var chunks = [];
            function next() {
                return reader.read().then(function (part) {
                    if (part.done) return chunks;
                    chunks.push(part.value);
                    loadedBytes[name] = (loadedBytes[name] || 0) + part.value.length;
                    showProgress();
                    return next();
                });
            }
            return next().then(function () {
                var bytes = new Uint8Array(loadedBytes[name] || 0);
                var at = 0;
                chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
                return bytes;
            });
        }, function () {
            throw failure(name + ": the download failed");
        }).then(function (bytes) {
            var expected = expectedSizes[name];
            if (expected !== undefined && bytes.length !== expected) {
                throw failure(name + " is " + bytes.length + " bytes where this build's is " + expected +
                    " bytes: the file is cut short or from another build");
            }
            return bytes;
        }, function (error) {
            throw error.verletLoad ? error : failure(name + ": the download broke off (" + error.message + ")");
        });
    }

    // Runs the program from what was loaded: the script goes in last, as the
    // data file is already at hand when it asks for it.
    function runProgram(module) {
        module.instantiateWasm = function (imports, receive) {
            WebAssembly.instantiate(kept.wasm, imports).then(function (result) {
                receive(result.instance, result.module);
            }, function (error) {
                loadFailed("verlet-demo.wasm: not a program this page can run (" + error.message + ")");
            });
            return {};
        };
        module.getPreloadedPackage = function () {
            return kept.data.slice().buffer;
        };
        var script = document.createElement("script");
        script.text = kept.script;
        document.body.appendChild(script);
    }

    function load() {
        var sizes = fetch("build.json").then(function (response) {
            return response.ok ? response.json() : null;
        }).then(function (info) {
            expectedSizes = (info && info.sizes) || {};
            showProgress();
        }, function () {});
        var parts = ["verlet-demo.wasm", "verlet-demo.data", "verlet-demo.js"].map(fetchPart);
        showProgress();
        Promise.all([sizes].concat(parts)).then(function (loaded) {
            // Checked again against sizes that came in after a part.
            ["verlet-demo.wasm", "verlet-demo.data", "verlet-demo.js"].forEach(function (name, i) {
                var expected = expectedSizes[name];
                if (expected !== undefined && loaded[i + 1].length !== expected) {
                    throw failure(name + " is " + loaded[i + 1].length + " bytes where this build's is " +
                        expected + " bytes: the file is cut short or from another build");
                }
            });
            return loaded;
        }).then(function (loaded) {
            kept = { wasm: loaded[1], data: loaded[2], script: new TextDecoder().decode(loaded[3]) };
            loadingNow = false;
            startText.textContent = "starting…";
            progress.hidden = true;
            progressText.textContent = "";
            runProgram(window.Module);
        }).catch(function (error) {
            loadFailed(error.message);
        });
    }

    if (location.protocol !== "file:") {
        setTimeout(load, 0);
    }

    // Start again: the program afresh from what is already loaded, in the
    // same page: new settings, scene 0.
    startAgain.addEventListener("click", function () {
        if (!kept || !finished || !panel.hidden) return;
        finished = false;
        ready = false;
        body.classList.remove("finished");
        canvas.style.visibility = "";
        startText.textContent = "starting…";
        showOnly(start);
        // The program's script declares these without a value, which a
        // second run of it would take over from the first.
        replayText = null; // a live session
        window.calledRun = undefined;
        window.EXITSTATUS = undefined;
        window.Module = makeModule();
        runProgram(window.Module);
        canvas.focus();
    });

    function makeModule() {
        return {
        canvas: canvas,
        verletReplayGiven: replayText !== null,
        preRun: [function () {
            if (replayText !== null) FS.writeFile("/replay.txt", replayText);
        }],
        // The program reads its pictures and sounds itself: the browser need
        // not decode the packed files first.
        noImageDecoding: true,
        noAudioDecoding: true,
        fitCanvas: fitCanvas,
        scriptFailed: function () {
            loadFailed("verlet-demo.js: the download failed");
        },
        onRuntimeInitialized: function () {
            ready = true;
            setTimeout(keepForNextVisit, 1000);
            if (finished) return;
            // A tap while loading has left the focus on the canvas: it runs.
            if (document.activeElement === canvas) {
                showOnly(null);
            } else {
                startText.textContent = waitingText;
                showOnly(start);
            }
        },
        // The program's error box (its text and the line that says what to
        // fix); the same text goes to the console too.
        showError: function (text, detail) {
            showError(detail ? text.replace(/\n$/, "") + "\n" + detail : text);
        },
        onExit: function (code) {
            var stopped = finished;
            finished = true;
            body.classList.add("finished");
            body.classList.remove("idle");
            endedText.textContent = stopped || code !== 0 ? "The demo stopped." : "The demo has ended.";
            startAgain.hidden = !panel.hidden;
            showOnly(ended);
        },
        onAbort: function (what) {
            if (ready) {
                showError("The demo stopped: " + what);
            } else {
                loadFailed(failureText(what));
            }
        },
        };
    }
    return makeModule();
})();
