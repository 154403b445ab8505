// The web build's figures (a benchmark, not a test): the sizes of what a
// visitor downloads, plain and gzipped; the time from the page's load to the
// first presented frame; and the frame rate and the work of a frame at the
// default 1024 x 768 (scene 6, as the desktop's frame benchmark) in headless
// Chromium on SwiftShader.
//   node bench/web/page_bench.mjs   (after scripts/build-web and scripts/test-web's npm install)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { pageDir, sleep, startBrowser, startServer } from "../../tests/web/harness.mjs";

const loads = 10;
const rateSeconds = 5;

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
    const probe = (window.verletBench = { firstFrameAt: 0, frames: 0, work: [] });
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
        probe.frames += 1;
        return requestFrame((time) => {
            resumedAt = performance.now();
            callback(time);
        });
    };
    document.addEventListener("DOMContentLoaded", () => document.getElementById("canvas").focus());
}

const sizes = ["verlet-demo.wasm", "verlet-demo.js", "verlet-demo.data", "index.html", "page.js", "page.css"]
    .map((name) => {
        const bytes = readFileSync(join(pageDir, name));
        return { name, plain: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
    });

const { server, url } = await startServer(pageDir);
const { browser, close } = await startBrowser();
try {
    const firstFrames = [];
    let rate = 0;
    let work = [];
    for (let i = 0; i < loads; ++i) {
        const page = await browser.newPage();
        await page.bringToFront();
        await page.evaluateOnNewDocument(instrumentForBench);
        await page.goto(url, { waitUntil: "load" });
        await page.waitForFunction(() => window.verletBench.firstFrameAt > 0, { timeout: 30000 });
        firstFrames.push(await page.evaluate(() => window.verletBench.firstFrameAt));
        if (i === loads - 1) {
            await page.click("#canvas");
            for (let scene = 0; scene < 6; ++scene) {
                await page.keyboard.press("Backspace"); // to scene 6, the desktop's frame benchmark
            }
            await sleep(1000);
            const before = await page.evaluate(() => window.verletBench.frames);
            await page.evaluate(() => (window.verletBench.work = []));
            await sleep(rateSeconds * 1000);
            const afterwards = await page.evaluate(() => window.verletBench.frames);
            rate = (afterwards - before) / rateSeconds;
            work = await page.evaluate(() => window.verletBench.work);
        }
        await page.close();
    }
    console.log("measured                               web");
    console.log("-------------------------------------  ----------------------");
    for (const { name, plain, gzip } of sizes) {
        console.log(`${name.padEnd(37)}  ${kib(plain)} (gzip ${kib(gzip)})`);
    }
    const total = sizes.reduce((sum, s) => ({ plain: sum.plain + s.plain, gzip: sum.gzip + s.gzip }), { plain: 0, gzip: 0 });
    console.log(`${"all of the page".padEnd(37)}  ${kib(total.plain)} (gzip ${kib(total.gzip)})`);
    console.log(`${("load to first frame (median of " + loads + ")").padEnd(37)}  ${median(firstFrames).toFixed(0)} ms`);
    console.log(`${"frame rate, scene 6, 1024 x 768".padEnd(37)}  ${rate.toFixed(1)} frames/s`);
    console.log(`${"work of a frame (median)".padEnd(37)}  ${median(work).toFixed(2)} ms`);
} finally {
    await close();
    server.close();
}
