// The page around the program: it sizes the canvas to the viewport at the
// program's aspect ratio, says "click or press Tab to start" until the canvas
// first gets focus (that click is also what lets the page start its sound),
// "paused" while the canvas is without focus, shows the program's error box
// and every load failure in the error panel, gives the on-screen controls
// that press the program's keys and the one that downloads the session, and
// says when the program has ended. What the overlays say is also read out
// (the live region).
"use strict";

var Module = (function () {
    var canvas = document.getElementById("canvas");
    var stage = document.getElementById("stage");
    var start = document.getElementById("start");
    var paused = document.getElementById("paused");
    var ended = document.getElementById("ended");
    var status = document.getElementById("status");
    var panel = document.getElementById("error");
    var body = document.body;

    var ready = false; // the program has started running
    var finished = false; // ended, or stopped by an error

    function announce(text) {
        status.textContent = text;
    }

    function showOnly(overlay) {
        [start, paused, ended].forEach(function (o) { o.hidden = o !== overlay; });
        if (overlay) announce(overlay.textContent);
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
        body.classList.add("finished");
        body.classList.remove("idle");
        [start, paused].forEach(function (o) { o.hidden = true; });
    }

    function loadFailed(what) {
        if (!finished) showError("The demo could not be loaded: " + what);
    }

    canvas.addEventListener("focus", function () {
        if (!finished) showOnly(null);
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
    window.addEventListener("error", function (event) {
        if (isExit(event.error)) {
            event.preventDefault();
        } else if (!ready) {
            loadFailed(failureText(event.error, event.message));
        }
    });
    window.addEventListener("unhandledrejection", function (event) {
        if (isExit(event.reason)) {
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

    return {
        canvas: canvas,
        verletReplayGiven: replayText !== null,
        preRun: [function () {
            if (replayText !== null) FS.writeFile("/replay.txt", replayText);
        }],
        fitCanvas: fitCanvas,
        scriptFailed: function () {
            loadFailed("verlet-demo.js: the download failed");
        },
        onRuntimeInitialized: function () {
            ready = true;
            setTimeout(keepForNextVisit, 1000);
            if (document.activeElement !== canvas && !finished) {
                start.textContent = "click or press Tab to start";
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
            ended.textContent = stopped || code !== 0 ? "The demo stopped." :
                "The demo has ended. Reload the page to start it again.";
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
})();
