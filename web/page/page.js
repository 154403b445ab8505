// The page around the program: "click to start" until the canvas first gets
// focus (that click is also what lets the page start its sound), the error
// panel for the program's error box, and the word that the program has ended.
"use strict";

var Module = (function () {
    var canvas = document.getElementById("canvas");
    var start = document.getElementById("start");

    canvas.addEventListener("focus", function () { start.hidden = true; }, { once: true });

    // The program ends through exit(), which unwinds out of it as an
    // exception: that is its normal end, not an error of the page.
    function isExit(thrown) {
        return thrown && thrown.name === "ExitStatus";
    }
    window.addEventListener("error", function (event) {
        if (isExit(event.error)) event.preventDefault();
    });
    window.addEventListener("unhandledrejection", function (event) {
        if (isExit(event.reason)) event.preventDefault();
    });

    return {
        canvas: canvas,
        onRuntimeInitialized: function () {
            if (document.activeElement !== canvas) {
                start.textContent = "click to start";
            }
        },
        // The program's error box: the same text goes to the console too.
        showError: function (text) {
            var panel = document.getElementById("error");
            panel.textContent = text;
            panel.hidden = false;
        },
        onExit: function () {
            start.hidden = true;
            document.getElementById("ended").hidden = false;
        },
        onAbort: function (what) {
            Module.showError("The demo stopped: " + what);
        },
    };
})();
