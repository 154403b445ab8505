// The web build's figures (a benchmark, not a test), printed as the table
// docs/performance.md quotes: the sizes of the files, plain and as web/serve.mjs
// sends them (the precompressed copies where the browser takes gzip); the
// bytes a first and a second visit fetch; the time from the page's load to
// the first presented frame; the frame rate and the work of a frame at the
// default 1024 x 768 (scene 6, as the desktop's frame benchmark); and the
// steps per second with the browser's frame-rate limit off, in headless
// Chromium on SwiftShader.
//   node bench/web/page_bench.mjs   (after scripts/build-web and scripts/test-web's npm install)
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { pageDir, sleep, startBrowser, startServer } from "../../tests/web/harness.mjs";

const loads = 10;
const rateSeconds = 5;
const unlimitedFlags = ["--disable-gpu-vsync", "--disable-frame-rate-limit"];

function kib(bytes) {
    return `${(bytes / 1024).toFixed(1)} KiB`;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// Focuses the canvas the moment it exists, so that the program starts as
// soon as it can, and times each frame's work: from the animation frame
// that resumed the program to its next request.
function instrumentForBench() {
    const probe = (window.verletBench = { firstFrameAt: 0, work: [] });
    let resumedAt = 0;
    const requestFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
        const now = performance.now();
        if (!probe.firstFrameAt) {
            probe.firstFrameAt = now;
        }
        if (resumedAt) {
            probe.work.push(now - resumedAt);
        }
        return requestFrame((time) => {
            resumedAt = performance.now();
            callback(time);
        });
    };
    document.addEventListener("DOMContentLoaded", () => document.getElementById("canvas").focus());
}

const presented = (page) => page.evaluate(() => window.Module?.verletPresented ?? 0);

// What the server writes, headers and all, the service worker's fetches
// included.
const sent = { bytes: 0 };
function countSentBytes(server) {
    server.on("request", (request, response) =>
        response.on("finish", () => {
            const socket = request.socket;
            sent.bytes += socket.bytesWritten - (socket.verletCounted || 0);
            socket.verletCounted = socket.bytesWritten;
        }));
}

const ownFiles = ["index.html", "page.js", "page.css", "manifest.webmanifest", "service-worker.js"];
const files = ["verlet-demo.wasm", "verlet-demo.js", "verlet-demo.data", ...ownFiles].map((name) => {
    const plain = readFileSync(join(pageDir, name)).length;
    const gz = join(pageDir, name + ".gz");
    return { name, plain, sent: existsSync(gz) ? readFileSync(gz).length : plain };
});

const { server, url } = await startServer(pageDir);
countSentBytes(server);
let firstFrames = [];
let rate = 0;
let work = [];
let unlimitedRate = 0;
let firstVisitBytes = 0;
let secondVisitBytes = 0;
try {
    const { browser, close } = await startBrowser();
    try {
        for (let i = 0; i < loads; ++i) {
            const page = await browser.newPage();
            await page.bringToFront();
            const sentBefore = sent.bytes;
            await page.evaluateOnNewDocument(instrumentForBench);
            await page.goto(url, { waitUntil: "load" });
            await page.waitForFunction(() => window.verletBench.firstFrameAt > 0, { timeout: 30000 });
            firstFrames.push(await page.evaluate(() => window.verletBench.firstFrameAt));
            await sleep(i === 0 ? 3000 : 300); // the first visit: the service worker keeps the files
            if (i === 0) {
                firstVisitBytes = sent.bytes - sentBefore;
            } else if (i === 1) {
                secondVisitBytes = sent.bytes - sentBefore;
            }
            if (i === loads - 1) {
                await page.click("#canvas");
                for (let scene = 0; scene < 6; ++scene) {
                    await page.keyboard.press("Backspace"); // to scene 6, the desktop's frame benchmark
                }
                await sleep(1000);
                const before = await presented(page);
                await page.evaluate(() => (window.verletBench.work = []));
                await sleep(rateSeconds * 1000);
                rate = ((await presented(page)) - before) / rateSeconds;
                work = await page.evaluate(() => window.verletBench.work);
            }
            await page.close();
        }
    } finally {
        await close();
    }
    const unlimited = await startBrowser(unlimitedFlags);
    try {
        const page = await unlimited.browser.newPage();
        await page.evaluateOnNewDocument(instrumentForBench);
        await page.goto(url, { waitUntil: "load" });
        await page.waitForFunction(() => (window.Module?.verletPresented ?? 0) > 60, { timeout: 30000 });
        const before = await presented(page);
        await sleep(rateSeconds * 1000);
        unlimitedRate = ((await presented(page)) - before) / rateSeconds;
    } finally {
        await unlimited.close();
    }
} finally {
    server.close();
}

const row = (what, web, desktop = "") => console.log(`${what.padEnd(37)}  ${web.padEnd(23)}  ${desktop}`.trimEnd());
row("measured", "web", "desktop (table above)");
console.log(`${"-".repeat(37)}  ${"-".repeat(23)}  ${"-".repeat(27)}`);
for (const { name, plain, sent } of files.slice(0, 3)) {
    row(name, `${kib(plain)} (sent ${kib(sent)})`);
}
const own = files.slice(3).reduce((sum, f) => ({ plain: sum.plain + f.plain, sent: sum.sent + f.sent }), { plain: 0, sent: 0 });
row("the page's own files", `${kib(own.plain)} (sent ${kib(own.sent)})`);
row("fetched by a first visit", kib(firstVisitBytes));
row("fetched by a second visit", kib(secondVisitBytes));
row(`load to first frame (median of ${loads})`, `${median(firstFrames).toFixed(0)} ms`, "start-up to first frame");
row("frame rate, scene 6, 1024 x 768", `${rate.toFixed(1)} frames/s`, "the display's refresh rate");
row("steps/s, frame-rate limit off", `${unlimitedRate.toFixed(1)}`, "");
row("work of a frame in the program", `${median(work).toFixed(2)} ms`, "frame, scene 6");
