// The page in Debian's Chromium, headless, each test on a page of its own:
// nothing moves before the first focus; then the canvas shows the background
// and the structures where the physics puts them; Backspace, Space, blur,
// focus, sound and Escape work as on the desktop, and so do the on-screen
// controls under touch; the page fits every screen; a lost graphics context
// comes back with the same picture; every load failure says what failed; a
// second visit works offline; a fast display does not speed the demo up.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { after, before, describe, test } from "node:test";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import {
    frames,
    instrumentPage,
    missingSpritePageDir,
    openPage,
    pageDir,
    sleep,
    startBrowser,
    startServer,
    waitForFrames,
    workDir,
} from "./harness.mjs";

const nativeTrace = resolve(process.env.VERLET_NATIVE_TRACE || "build/verlet-trace");
const screenshot = process.env.VERLET_WEB_SCREENSHOT;
const screenshotDir = join(workDir, "screens");
const windowWidth = 1024; // the default settings
const windowHeight = 768;
const structuralKinds = new Set([1, 2]); // balls and wooden discs

// The structural bodies of a scene after steps steps, from the trace tool,
// with kicks ("STEP:MS") given.
function bodiesAfter(scene, steps, kicks = []) {
    const args = ["--scene", String(scene), "--steps", String(steps),
                  ...kicks.flatMap((kick) => ["--kick", kick])];
    const rows = execFileSync(nativeTrace, args, { encoding: "utf8" }).trim().split("\n");
    return rows
        .slice(1)
        .map((row) => row.split(",").map(Number))
        .filter(([step, , kind]) => step === steps && structuralKinds.has(kind))
        .map(([, , , x, y]) => ({ x, y }));
}

// How far the canvas is from the background picture (stretched across the
// width, its top height/width part shown) around each point, in window
// coordinates (origin bottom left): the mean difference of a 7 x 7 patch.
async function differencesFromBackground(page, points) {
    return page.evaluate(
        async (points, windowWidth, windowHeight) => {
            const canvas = document.getElementById("canvas");
            const width = canvas.width;
            const height = canvas.height;
            const picture = new Image();
            picture.src = "/assets/background.png";
            await picture.decode();
            function pixelsOf(draw) {
                const scratch = document.createElement("canvas");
                scratch.width = width;
                scratch.height = height;
                const context = scratch.getContext("2d");
                draw(context);
                return context.getImageData(0, 0, width, height).data;
            }
            const shown = pixelsOf((c) => c.drawImage(canvas, 0, 0));
            const shownPart = (picture.width * windowHeight) / windowWidth;
            const reference = pixelsOf((c) =>
                c.drawImage(picture, 0, 0, picture.width, shownPart, 0, 0, width, height));
            return points.map(({ x, y }) => {
                const cx = Math.round((x / windowWidth) * width);
                const cy = Math.round((1 - y / windowHeight) * height);
                let sum = 0;
                let count = 0;
                for (let dy = -3; dy <= 3; ++dy) {
                    for (let dx = -3; dx <= 3; ++dx) {
                        const px = Math.min(width - 1, Math.max(0, cx + dx));
                        const py = Math.min(height - 1, Math.max(0, cy + dy));
                        const i = (py * width + px) * 4;
                        for (let c = 0; c < 3; ++c) {
                            sum += Math.abs(shown[i + c] - reference[i + c]);
                            ++count;
                        }
                    }
                }
                return sum / count;
            });
        },
        points,
        windowWidth,
        windowHeight,
    );
}

const showsBody = 30; // a sprite over the background differs at least this much
const showsBackground = 12;

// Most of a grid over the window shows the background picture.
async function assertBackgroundShown(page) {
    const grid = [];
    for (let x = 40; x < windowWidth; x += 80) {
        for (let y = 40; y < windowHeight; y += 80) {
            grid.push({ x, y });
        }
    }
    const differences = await differencesFromBackground(page, grid);
    const matching = differences.filter((d) => d < showsBackground).length;
    assert.ok(matching >= grid.length * 0.8, `${matching} of ${grid.length} points show the background`);
}

async function assertBodiesShown(page, bodies) {
    const differences = await differencesFromBackground(page, bodies);
    differences.forEach((d, i) =>
        assert.ok(d > showsBody, `no sprite at (${bodies[i].x}, ${bodies[i].y}): ${d.toFixed(1)}`));
}

// Blurring the canvas deactivates the program; the frames then stop.
async function freeze(page) {
    await page.evaluate(() => document.getElementById("canvas").blur());
    // The frame under way when the blur came in may still be presented, on
    // an animation frame that a busy machine can hold up.
    let count = await frames(page);
    for (;;) {
        await sleep(300);
        const now = await frames(page);
        if (now === count) {
            return now;
        }
        count = now;
    }
}

async function focus(page) {
    await page.evaluate(() => document.getElementById("canvas").focus());
}

async function visible(page, selector) {
    return page.$eval(selector, (element) => !element.hidden);
}

// A browser (with extra flags) and a server of dir for the tests of one
// describe block; every test opens its own page.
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

const startText = "click or press Tab to start";

async function waitForStartText(page) {
    await page.waitForFunction((text) => document.getElementById("start-text").textContent === text, {}, startText);
}

// A page of its own with the program running: loaded, clicked (tapped where
// the viewport has touch), a few frames presented.
async function startedPage(context, { messages, viewport } = {}) {
    const page = await openPage(context.browser.browser, context.url, messages, viewport);
    await waitForStartText(page);
    if (viewport?.hasTouch) {
        await page.tap("#canvas");
    } else {
        await page.click("#canvas");
    }
    await waitForFrames(page, 5);
    return page;
}

async function announced(page) {
    return page.$eval("#status", (e) => e.textContent);
}

describe("the page", () => {
    const context = browserServing(pageDir);

    test("nothing moves before the canvas first gets focus, and the page says how to start", async () => {
        const page = await openPage(context.browser.browser, context.url);
        await waitForStartText(page);
        await sleep(700);
        assert.equal(await frames(page), 0);
        assert.ok(await visible(page, "#start"));
        assert.equal(await announced(page), startText);
        const canvas = await page.$eval("#canvas", (c) => ({
            label: c.getAttribute("aria-label"),
            role: c.getAttribute("role"),
            cursor: getComputedStyle(c).cursor,
        }));
        assert.match(canvas.label, /Verlet Demo/);
        assert.equal(canvas.role, "img");
        assert.notEqual(canvas.cursor, "none");
        // Tab reaches the canvas, starts the program and shows a focus ring.
        await page.keyboard.press("Tab");
        await waitForFrames(page, 5);
        const ring = await page.$eval("#canvas", (c) => getComputedStyle(c).outlineStyle);
        assert.notEqual(ring, "none");
        await page.close();
    });

    test("after the click the canvas shows the background and both structures of scene 0", async () => {
        const page = await startedPage(context);
        await waitForFrames(page, 30);
        assert.ok(!(await visible(page, "#start")));
        const steps = await freeze(page);
        if (screenshot) {
            // The picture itself, for docs/web.md, without the paused overlay.
            await page.$eval("#paused", (overlay) => (overlay.hidden = true));
            await page.screenshot({ path: screenshot });
        }
        await assertBackgroundShown(page);
        const bodies = bodiesAfter(0, steps);
        assert.equal(bodies.length, 4);
        await assertBodiesShown(page, bodies);
        await page.close();
    });

    test("blur stops the frames and says so; focus resumes them", async () => {
        const page = await startedPage(context);
        const stopped = await freeze(page);
        assert.ok(await visible(page, "#paused"));
        assert.equal(await announced(page), "paused — click to continue");
        assert.notEqual(await page.$eval("#canvas", (c) => getComputedStyle(c).cursor), "none");
        await sleep(500);
        assert.equal(await frames(page), stopped);
        await page.click("#canvas");
        await waitForFrames(page, stopped + 10);
        assert.ok(!(await visible(page, "#paused")));
        await page.close();
    });

    test("a hard hit starts a sound: the audio context runs and a source plays", async () => {
        const page = await startedPage(context);
        await page.waitForFunction(() => window.verletProbe.sourcesStarted > 0, { timeout: 20000 });
        const states = await page.evaluate(() => window.verletProbe.audioContexts.map((c) => c.state));
        assert.deepEqual(states, ["running"]);
        await page.close();
    });

    test("Backspace shows scene 1", async () => {
        const page = await startedPage(context);
        await page.keyboard.press("Backspace");
        const pressed = await frames(page);
        await waitForFrames(page, pressed + 20);
        const steps = (await freeze(page)) - pressed;
        await assertBackgroundShown(page);
        const bodies = bodiesAfter(1, steps);
        assert.equal(bodies.length, 6);
        await assertBodiesShown(page, bodies);
        await page.close();
    });

    test("Space kicks the structures off their unkicked paths", async () => {
        const page = await startedPage(context);
        await page.keyboard.press("Enter"); // scene 0 from its start again
        const restarted = await frames(page);
        await page.keyboard.press("Space");
        await assertKickedOffPaths(page, 0, restarted);
        await page.close();
    });

    test("Escape ends the program and the page says so", async () => {
        const messages = [];
        const page = await startedPage(context, { messages });
        await page.keyboard.press("Escape");
        await assertEnded(page);
        assert.match(await page.$eval("#ended", (e) => e.textContent), /has ended/);
        assert.ok(await visible(page, "#start-again"));
        assert.ok(!(await visible(page, "#error")));
        assert.deepEqual(messages.filter((m) => /error|abort/i.test(m)), []);
        await page.close();
    });

    test("Quit in scene 1, then Start again: the program runs afresh from scene 0, without a reload", async () => {
        const messages = [];
        const page = await startedPage(context, { messages });
        await page.evaluate(() => (window.verletSamePage = true));
        await page.keyboard.press("Backspace");
        await waitForFrames(page, (await frames(page)) + 10);
        await page.click("#controls button.apart"); // Quit
        await assertEnded(page);
        await page.click("#start-again");
        await waitForFrames(page, 20);
        const steps = await freeze(page);
        assert.ok(await page.evaluate(() => window.verletSamePage), "the page was loaded again");
        assert.notEqual(await page.$eval("#canvas", (c) => c.style.visibility), "hidden");
        await assertBackgroundShown(page);
        await assertBodiesShown(page, bodiesAfter(0, steps));
        assert.deepEqual(messages.filter((m) => /error|abort/i.test(m)), []);
        await page.close();
    });
});

async function assertKickedOffPaths(page, scene, restarted) {
    await waitForFrames(page, restarted + 40);
    const steps = (await freeze(page)) - restarted;
    const unkicked = bodiesAfter(scene, steps);
    const differences = await differencesFromBackground(page, unkicked);
    const left = differences.filter((d) => d < showsBackground).length;
    assert.ok(left >= unkicked.length / 2, `${left} of ${unkicked.length} unkicked places are empty`);
}

async function assertEnded(page) {
    await page.waitForFunction(() => !document.getElementById("ended").hidden, { timeout: 5000 });
    const ended = await frames(page);
    await sleep(300);
    assert.equal(await frames(page), ended);
    assert.equal(await page.$eval("#canvas", (c) => c.style.visibility), "hidden");
    assert.notEqual(await page.$eval("#canvas", (c) => getComputedStyle(c).cursor), "none");
}

// Where an element lies, and whether the page scrolls.
async function layout(page, selector) {
    return page.evaluate((selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        const root = document.documentElement;
        return {
            box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
            viewport: { width: innerWidth, height: innerHeight },
            scrolls: root.scrollWidth > innerWidth || root.scrollHeight > innerHeight,
        };
    }, selector);
}

function assertInside({ box, viewport }, what) {
    const inside = box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height;
    assert.ok(inside && box.width > 0 && box.height > 0,
        `${what} at ${JSON.stringify(box)} is not inside ${viewport.width} x ${viewport.height}`);
}

const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

describe("any screen", () => {
    const context = browserServing(pageDir);
    const screens = [
        { width: 1920, height: 1080, deviceScaleFactor: 1 },
        { width: 1366, height: 657, deviceScaleFactor: 1 },
        { width: 800, height: 600, deviceScaleFactor: 1 },
        { width: 800, height: 600, deviceScaleFactor: 2 },
        { width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
        { width: 390, height: 844, ...phone },
        { width: 844, height: 390, ...phone },
    ];
    for (const viewport of screens) {
        const name = `${viewport.width} x ${viewport.height} @${viewport.deviceScaleFactor}`;
        test(`${name}: the canvas and the controls are inside the viewport, the buffer in device pixels`, async () => {
            const page = await startedPage(context, { viewport });
            await waitForFrames(page, 20);
            await freeze(page);
            mkdirSync(screenshotDir, { recursive: true });
            await page.screenshot({ path: join(screenshotDir, `${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}.png`) });
            const canvas = await layout(page, "#canvas");
            assert.ok(!canvas.scrolls, "the page scrolls");
            assertInside(canvas, "the canvas");
            for (const control of ["Next scene", "Restart", "Kick", "Quit"]) {
                const selector = `#controls button[data-key]:nth-child(${["Next scene", "Restart", "Kick", "Quit"].indexOf(control) + 1})`;
                assertInside(await layout(page, selector), control);
            }
            // The window's aspect ratio, the whole width or height used.
            const { box, viewport: shown } = canvas;
            assert.ok(Math.abs(box.width / box.height - 1034 / 798) < 0.01, `${box.width} x ${box.height}`);
            assert.ok(box.width >= shown.width - 40 || box.height >= shown.height * 0.6, `${box.width} x ${box.height} is small`);
            const buffer = await page.$eval("#canvas", (c) => [c.width, c.height]);
            const ratio = viewport.deviceScaleFactor;
            assert.ok(Math.abs(buffer[0] - box.width * ratio) <= 1 && Math.abs(buffer[1] - box.height * ratio) <= 1,
                `drawing buffer ${buffer} for ${box.width} x ${box.height} CSS pixels at ratio ${ratio}`);
            await assertBackgroundShown(page);
            await page.close();
        });
    }
});

describe("the on-screen controls under touch", () => {
    const context = browserServing(pageDir);
    const viewport = { width: 390, height: 844, ...phone };

    async function tapControl(page, label) {
        const [button] = await page.$$(`xpath/.//button[text()="${label}"]`);
        await button.tap();
    }

    test("a tap on the canvas starts the program", async () => {
        const page = await openPage(context.browser.browser, context.url, undefined, viewport);
        await waitForStartText(page);
        await page.tap("#canvas");
        await waitForFrames(page, 10);
        assert.ok(!(await visible(page, "#start")));
        await page.close();
    });

    test("Next scene shows scene 1 and Restart builds it again, as Backspace and Enter do", async () => {
        const page = await startedPage(context, { viewport });
        await tapControl(page, "Next scene");
        await waitForFrames(page, (await frames(page)) + 60);
        await tapControl(page, "Restart");
        const restarted = await frames(page);
        await waitForFrames(page, restarted + 20);
        const steps = (await freeze(page)) - restarted;
        const bodies = bodiesAfter(1, steps);
        assert.equal(bodies.length, 6);
        await assertBodiesShown(page, bodies);
        await page.close();
    });

    test("Kick moves the structures off their paths, as Space does", async () => {
        const page = await startedPage(context, { viewport });
        await tapControl(page, "Restart");
        const restarted = await frames(page);
        await tapControl(page, "Kick");
        await assertKickedOffPaths(page, 0, restarted);
        await page.close();
    });

    test("Quit ends the program, as Escape does", async () => {
        const page = await startedPage(context, { viewport });
        await tapControl(page, "Quit");
        await assertEnded(page);
        await page.close();
    });
});

describe("a lost graphics context", () => {
    const context = browserServing(pageDir);

    test("the program goes on while it is lost, and once restored draws the same background and sprites", async () => {
        const messages = [];
        const page = await startedPage(context, { messages });
        await waitForFrames(page, 20);
        await page.evaluate(() => {
            const gl = document.getElementById("canvas").getContext("webgl2");
            window.verletLoseContext = gl.getExtension("WEBGL_lose_context");
            window.verletLoseContext.loseContext();
        });
        await page.waitForFunction(() => document.getElementById("canvas").getContext("webgl2").isContextLost());
        const lost = await frames(page);
        await waitForFrames(page, lost + 10, 5000); // still stepping
        // Refused unless the page asked for it back.
        await page.evaluate(() => window.verletLoseContext.restoreContext());
        await page.waitForFunction(() => !document.getElementById("canvas").getContext("webgl2").isContextLost());
        await page.keyboard.press("Enter");
        const restarted = await frames(page);
        await waitForFrames(page, restarted + 20);
        const steps = (await freeze(page)) - restarted;
        await assertBackgroundShown(page);
        const bodies = bodiesAfter(0, steps);
        await assertBodiesShown(page, bodies);
        assert.deepEqual(messages.filter((m) => /error|abort/i.test(m)), []);
        await page.close();
    });
});

describe("failures the page shows", () => {
    const context = browserServing(missingSpritePageDir);

    test("a settings file that fails: its message and what to fix, in view, and no advice to reload", async () => {
        for (const viewport of [{ width: 1366, height: 657 }, { width: 390, height: 844, ...phone }]) {
            const messages = [];
            const page = await openPage(context.browser.browser, context.url, messages, viewport);
            await page.waitForFunction(() => !document.getElementById("error").hidden, { timeout: 20000 });
            const text = await page.$eval("#error", (e) => e.textContent);
            assert.match(text, /^Cannot load sprite "stick"\.\n/);
            assert.match(text.split("\n")[1], /stick/, text);
            assert.ok(messages.some((m) => m.includes('Cannot load sprite "stick".')));
            assertInside(await layout(page, "#error"), "the error panel");
            await page.waitForFunction(() => !document.getElementById("ended").hidden, { timeout: 5000 });
            assert.doesNotMatch(await page.$eval("#ended", (e) => e.textContent), /[Rr]eload/);
            assert.notEqual(await page.$eval("#canvas", (c) => getComputedStyle(c).cursor), "none");
            assert.equal(await frames(page), 0);
            await page.close();
        }
    });

    test("assets that answer 404, and the page opened as a file, say what failed", async () => {
        const dir = mkdtempSync(join(tmpdir(), "verlet-no-data-"));
        try {
            cpSync(pageDir, dir, { recursive: true, filter: (file) => !/verlet-demo\.data/.test(file) });
            const { server, url } = await startServer(dir);
            try {
                const page = await openPage(context.browser.browser, url);
                await page.waitForFunction(() => !document.getElementById("error").hidden, { timeout: 20000 });
                assert.match(await page.$eval("#error", (e) => e.textContent), /verlet-demo\.data/);
                await page.click("#canvas");
                await sleep(300);
                assert.equal(await frames(page), 0);
                await page.close();
            } finally {
                server.close();
            }
            const page = await openPage(context.browser.browser, pathToFileURL(join(dir, "index.html")).href);
            await page.waitForFunction(() => !document.getElementById("error").hidden, { timeout: 5000 });
            assert.match(await page.$eval("#error", (e) => e.textContent), /served over HTTP/);
            await page.close();
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
    });
});

describe("a click while the page is still loading", () => {
    const context = browserServing(pageDir);

    test("starts the program once it is ready", async () => {
        const page = await context.browser.browser.newPage();
        await page.evaluateOnNewDocument(() =>
            document.addEventListener("DOMContentLoaded", () => document.getElementById("canvas").focus()));
        await page.evaluateOnNewDocument(instrumentPage);
        await page.goto(context.url, { waitUntil: "load" });
        await waitForFrames(page, 10);
        assert.ok(!(await visible(page, "#start")));
        await page.close();
    });
});

describe("a second visit", () => {
    const context = browserServing(pageDir);

    test("works with the server stopped: the program starts and draws", async () => {
        const page = await openPage(context.browser.browser, context.url);
        await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            // The worker keeps the files as it installs.
            while (!(await caches.match("verlet-demo.data"))) {
                await new Promise((done) => setTimeout(done, 50));
            }
        });
        // What Chromium asks of a page before it offers to install it.
        const session = await page.createCDPSession();
        const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, []);
        // The reference picture of the check below, kept by the worker too.
        await page.evaluate(async () => (await fetch("/assets/background.png")).blob());
        await new Promise((done) => context.server.server.close(done));
        context.server.server.closeAllConnections?.();
        await page.reload({ waitUntil: "load" });
        await waitForStartText(page);
        await page.click("#canvas");
        await waitForFrames(page, 20);
        await freeze(page);
        await assertBackgroundShown(page);
        await page.close();
    });
});

describe("a display faster than 60 Hz", () => {
    const context = browserServing(pageDir, ["--disable-gpu-vsync", "--disable-frame-rate-limit"]);

    test("the page steps no more than 75 times a second, and keeps stepping", async () => {
        const page = await startedPage(context);
        await waitForFrames(page, 60, 30000); // the rate is measured from the first frames
        const first = await frames(page);
        await sleep(3000);
        const rate = ((await frames(page)) - first) / 3;
        assert.ok(rate <= 75 && rate >= 20, `${rate} steps per second`);
        await page.close();
    });
});

describe("a recorded session replayed on the page", () => {
    const context = browserServing(pageDir);

    // A session in the desktop's format (verlet-demo --record): two kicks in
    // scene 0, 400 frames.
    const kicks = ["30:483", "45:733"];
    const recording = "verlet-recording 1\nwindow 1024 768\n" +
        kicks.map((kick) => `key ${kick.replace(":", " space ")}\n`).join("") + "end 400\n";

    async function replayedPage(text) {
        const page = await openPage(context.browser.browser, context.url);
        await waitForStartText(page);
        const dir = mkdtempSync(join(tmpdir(), "verlet-web-replay-"));
        try {
            writeFileSync(join(dir, "session.txt"), text);
            const reloaded = page.waitForNavigation({ waitUntil: "load" });
            await (await page.$("#replay-file")).uploadFile(join(dir, "session.txt"));
            await reloaded;
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
        return page;
    }

    test("moves the bodies as the trace tool does with its kicks, and ends after its frames", async () => {
        const page = await replayedPage(recording);
        await waitForStartText(page);
        await page.click("#canvas");
        await page.keyboard.press("Backspace"); // ignored while a replay plays
        await waitForFrames(page, 80);
        const steps = await freeze(page);
        assert.ok(steps < 400, `${steps} frames before the freeze`);
        await assertBodiesShown(page, bodiesAfter(0, steps, kicks));
        const unkicked = await differencesFromBackground(page, bodiesAfter(0, steps));
        assert.ok(unkicked.filter((d) => d < showsBackground).length >= 2, "the kicks changed nothing");
        await focus(page);
        await waitForFrames(page, 400, 30000);
        await page.waitForFunction(() => !document.getElementById("ended").hidden, { timeout: 30000 });
        await assertEnded(page);
        assert.equal(await frames(page), 400);
        await page.close();
    });

    test("a broken recording, or one of another window size, is refused, and nothing runs", async () => {
        const cases = [
            ["verlet-recording 1\nwindow 1024 768\nkey 9 space 130\nkey 5 space 80\nend 9\n",
             /The session cannot be replayed\.\nverlet-session: line 4: out of order/],
            ["verlet-recording 1\nwindow 800 600\nend 9\n",
             /The session cannot be replayed\.\nverlet-session: recorded in a 800 x 600 window, but the settings give 1024 x 768/],
        ];
        for (const [text, said] of cases) {
            const page = await replayedPage(text);
            await page.waitForFunction(() => !document.getElementById("error").hidden);
            assert.match(await page.$eval("#error", (e) => e.textContent), said);
            assert.equal(await frames(page), 0);
            await page.close();
        }
    });
});
