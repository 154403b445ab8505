// How the page loads and paces: the steps per second at a table of display
// rates (animation frames emulated with timestamps of their own), the
// progress while loading on a slow connection and a tap then, a second visit
// to a server that no longer answers, the failures a broken build shows, and
// what the live region says.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, unlinkSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { instrumentPage, openPage, pageDir, sleep, startBrowser, startServer, waitForFrames } from "./harness.mjs";

function browserServing(dir, flags = []) {
    const context = {};
    before(async () => {
        context.browser = await startBrowser(flags);
        context.server = await startServer(dir);
        context.url = context.server.url;
    });
    after(async () => {
        await context.browser?.close();
        context.server?.server.close();
    });
    return context;
}

async function waitForText(page, selector, pattern, timeout = 20000) {
    await page.waitForFunction((s, p) => new RegExp(p).test(document.querySelector(s)?.textContent ?? ""),
        { timeout, polling: 50 }, selector, pattern.source);
}

// Animation frames at `hertz` (0: the frame limit off, 0.2 to 3 ms apart),
// handed out as fast as the page asks for them, with timestamps of the
// emulated display: the steps per second of the emulated time do not depend
// on how fast this machine draws. The steps presented are counted from the
// first present, over the first emulated second and over ten
// (window.verletSteps).
function emulateDisplay(hertz) {
    let seed = 12345;
    let time = 1000;
    let count = 0;
    let waiting = [];
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
        if (hertz > 0) {
            time = 1000 + (++count * 1000) / hertz;
        } else {
            seed = (seed * 1664525 + 1013904223) >>> 0;
            time += 0.2 + (2.8 * (seed >>> 8)) / (1 << 24);
        }
        const presented = window.Module?.verletPresented ?? 0;
        const steps = (window.verletSteps ??= {});
        if (presented >= 1 && steps.from === undefined) {
            steps.from = time;
            steps.at = presented;
        }
        for (const seconds of [1, 10]) {
            if (steps.from !== undefined && steps[seconds] === undefined && time >= steps.from + seconds * 1000) {
                steps[seconds] = presented - steps.at;
            }
        }
        const callbacks = waiting;
        waiting = [];
        callbacks.forEach((callback) => callback(time));
    };
    window.requestAnimationFrame = (callback) => {
        if (waiting.length === 0) channel.port2.postMessage(0);
        waiting.push(callback);
        return waiting.length;
    };
}

// Steps over the first emulated second and over ten, from the first present.
async function stepsAtRate(browser, url, hertz) {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true }); // pages side by side
    await page.evaluateOnNewDocument(emulateDisplay, hertz);
    await page.goto(url, { waitUntil: "load" });
    await waitForText(page, "#start-text", /click or press Tab/);
    await page.click("#canvas");
    await page.waitForFunction(() => window.verletSteps?.[10] !== undefined, { timeout: 120000, polling: 50 });
    const steps = await page.evaluate(() => window.verletSteps);
    await page.close();
    return { first: steps[1], ten: steps[10] };
}

describe("steps per second at every display rate", () => {
    const context = browserServing(pageDir);
    const rates = [50, 59.94, 60, 75, 90, 100, 120, 144, 165, 240, 0];

    test("60 a second within 1 % over 10 s and 5 % over the first second; 55 to 65 Hz one per frame", async () => {
        const results = await Promise.all(rates.map((hertz) => stepsAtRate(context.browser.browser, context.url, hertz)));
        rates.forEach((hertz, i) => {
            const { first, ten } = results[i];
            const name = hertz ? `${hertz} Hz` : "the frame limit off";
            console.log(`${name}: ${(ten / 10).toFixed(2)} steps a second over 10 s, ${first} in the first second`);
            const expected = hertz >= 55 && hertz <= 65 ? hertz : 60;
            assert.ok(Math.abs(ten - 600) <= 6, `${name}: ${ten} steps in 10 s`);
            assert.ok(Math.abs(ten - 10 * expected) <= 2, `${name}: ${ten} steps in 10 s, ${10 * expected} expected`);
            assert.ok(Math.abs(first - 60) <= 3, `${name}: ${first} steps in the first second`);
        });
    });
});

describe("loading on a slow connection", () => {
    const context = browserServing(pageDir);

    test("the progress moves and is read out; a tap while loading starts the program once ready", async () => {
        const page = await context.browser.browser.newPage();
        await page.evaluateOnNewDocument(instrumentPage);
        const session = await page.createCDPSession();
        // 2 Mbit/s, 150 ms: the build's megabytes take several seconds.
        await session.send("Network.emulateNetworkConditions",
            { offline: false, latency: 150, downloadThroughput: 250000, uploadThroughput: 100000 });
        const opened = Date.now();
        await page.goto(context.url, { waitUntil: "domcontentloaded" });
        await page.waitForFunction(() => Number(document.getElementById("progress").value) > 0, { polling: 20 });
        const early = await page.$eval("#progress", (p) => [p.value, p.max]);
        const said = await page.$eval("#status", (s) => s.textContent);
        // The total is what the build says its parts weigh, in the page's own rounding.
        const sizes = JSON.parse(readFileSync(join(pageDir, "build.json"), "utf8")).sizes;
        const total = (Object.values(sizes).reduce((sum, size) => sum + size, 0) / 1e6).toFixed(1);
        assert.match(said, new RegExp(`^loading: [\\d.]+ of ${total.replace(".", "\\.")} MB$`));
        await page.tap("#canvas");
        await sleep(500);
        assert.ok(await page.$eval("#start", (s) => !s.hidden), "the progress is out of view after the tap");
        const later = await page.$eval("#progress", (p) => p.value);
        assert.ok(later > early[0], `no progress: ${early[0]}, then ${later} of ${early[1]}`);
        await waitForFrames(page, 10, 60000);
        console.log(`first frame ${(await page.evaluate(() => window.verletProbe.firstFrameAt)) / 1000} s after the start`);
        console.log(`${(Date.now() - opened) / 1000} s to the tenth frame at 2 Mbit/s`);
        assert.ok(await page.$eval("#start", (s) => s.hidden));
        assert.equal(await page.$eval("#status", (s) => s.textContent), "running");
        await page.close();
    });
});

describe("a second visit to a server that no longer answers", () => {
    test("runs from the kept copy within 5 s", async () => {
        const browser = await startBrowser();
        const server = await startServer(pageDir);
        const port = Number(new URL(server.url).port);
        let stuck;
        try {
            const page = await openPage(browser.browser, server.url);
            await page.evaluate(async () => {
                await navigator.serviceWorker.ready;
                while (!(await caches.match("verlet-demo.data"))) {
                    await new Promise((done) => setTimeout(done, 50));
                }
            });
            await new Promise((done) => server.server.close(done));
            server.server.closeAllConnections?.();
            // Accepts and never answers.
            stuck = createServer(() => {});
            await new Promise((done) => stuck.listen(port, "127.0.0.1", done));
            const started = Date.now();
            page.goto(server.url).catch(() => {});
            await waitForText(page, "#start-text", /click or press Tab/, 5000);
            await page.click("#canvas");
            await waitForFrames(page, 5, 5000 - (Date.now() - started));
            console.log(`second visit, server stuck: running after ${(Date.now() - started) / 1000} s`);
            await page.close();
        } finally {
            stuck?.close();
            await browser.close();
        }
    });
});

describe("a broken build says what failed", () => {
    const dirs = [];
    let browser;
    before(async () => {
        browser = await startBrowser();
    });
    after(async () => {
        await browser?.close();
        dirs.forEach((dir) => rmSync(dir, { recursive: true, force: true }));
    });

    // The page served from a copy of the build that `change` breaks.
    async function brokenPage(change) {
        const dir = mkdtempSync(join(tmpdir(), "verlet-broken-"));
        dirs.push(dir);
        cpSync(pageDir, dir, { recursive: true });
        change(dir);
        const server = await startServer(dir);
        const page = await openPage(browser.browser, server.url);
        return { page, server };
    }

    const cases = [
        ["a truncated data file: its name and both sizes", (dir) => {
            unlinkSync(join(dir, "verlet-demo.data.gz"));
            truncateSync(join(dir, "verlet-demo.data"), 300000);
        }, "#error", /verlet-demo\.data is 300000 bytes where this build's is \d+ bytes/],
        ["a missing .wasm: by name", (dir) => {
            unlinkSync(join(dir, "verlet-demo.wasm"));
            unlinkSync(join(dir, "verlet-demo.wasm.gz"));
        }, "#error", /verlet-demo\.wasm: not found on the server \(404\)/],
        ["a missing page.js: the page's own fallback", (dir) => unlinkSync(join(dir, "page.js")),
            "#script-failed", /page\.js/],
        ["a missing page.css: the page's own fallback", (dir) => unlinkSync(join(dir, "page.css")),
            "#style-failed", /page\.css/],
    ];
    for (const [name, change, selector, message] of cases) {
        test(name, async () => {
            const { page, server } = await brokenPage(change);
            await waitForText(page, selector, message, 20000);
            assert.ok(await page.$eval(selector, (e) => e.getBoundingClientRect().height > 0), `${selector} not shown`);
            await page.close();
            server.server.close();
        });
    }

    test("a ResizeObserver notice is no error", async () => {
        const { page, server } = await brokenPage(() => {});
        await page.evaluate(() => window.dispatchEvent(new ErrorEvent("error",
            { message: "ResizeObserver loop completed with undelivered notifications." })));
        await waitForText(page, "#start-text", /click or press Tab/);
        assert.ok(await page.$eval("#error", (e) => e.hidden));
        await page.close();
        server.server.close();
    });
});

describe("what the page says", () => {
    const context = browserServing(pageDir);

    test("the live region: running, paused, running, ended; the overlay's plate at 4.5:1 or more", async () => {
        const page = await openPage(context.browser.browser, context.url);
        await waitForText(page, "#start-text", /click or press Tab/);
        const said = () => page.$eval("#status", (s) => s.textContent);
        assert.equal(await said(), "click or press Tab to start");
        await page.click("#canvas");
        await waitForFrames(page, 5);
        assert.equal(await said(), "running");
        await page.evaluate(() => document.getElementById("canvas").blur());
        assert.equal(await said(), "paused — click to continue");
        await page.evaluate(() => document.getElementById("canvas").focus());
        assert.equal(await said(), "running");
        // White text on the plate over a white picture, the worst case.
        const [text, plate] = await page.$eval("#paused .plate", (e) =>
            [getComputedStyle(e).color, getComputedStyle(e).backgroundColor]);
        const channel = (css) => css.match(/[\d.]+/g).map(Number);
        const [r, g, b, alpha = 1] = channel(plate);
        const over = [r, g, b].map((c) => (c * alpha + 255 * (1 - alpha)) / 255);
        const luminance = (rgb) => rgb.map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
            .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
        const textLuminance = luminance(channel(text).slice(0, 3).map((c) => c / 255));
        const ratio = (textLuminance + 0.05) / (luminance(over) + 0.05);
        assert.ok(ratio >= 4.5, `contrast ${ratio.toFixed(2)}:1 over white`);
        await page.keyboard.press("Escape");
        await waitForText(page, "#status", /has ended/);
        assert.ok(await page.$eval("#start-again", (b) => !b.hidden));
        await page.close();
    });

    test("with reduced motion the page waits, paused, and says a click runs it", async () => {
        const page = await context.browser.browser.newPage();
        await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
        await page.evaluateOnNewDocument(instrumentPage);
        await page.goto(context.url, { waitUntil: "load" });
        await waitForText(page, "#start-text", /reduced motion.*click/);
        assert.match(await page.$eval("#status", (s) => s.textContent), /reduced motion.*click/);
        assert.equal(await page.evaluate(() => window.Module?.verletPresented ?? 0), 0);
        await page.click("#canvas");
        await waitForFrames(page, 5);
        await page.close();
    });
});
