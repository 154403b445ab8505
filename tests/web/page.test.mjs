// The page in Debian's Chromium, headless: nothing moves before the first
// focus; then the canvas shows the background and the structures where the
// physics puts them; Backspace, Space, blur, focus, sound and Escape work as
// on the desktop; and a failing settings file shows its message in the page.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe, test } from "node:test";
import { resolve } from "node:path";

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
} from "./harness.mjs";

const nativeTrace = resolve(process.env.VERLET_NATIVE_TRACE || "build/verlet-trace");
const screenshot = process.env.VERLET_WEB_SCREENSHOT;
const windowWidth = 1024; // the default settings
const windowHeight = 768;
const structuralKinds = new Set([1, 2]); // balls and wooden discs

// The structural bodies of a scene after steps steps, from the trace tool.
function bodiesAfter(scene, steps, kick) {
    const args = ["--scene", String(scene), "--steps", String(steps)];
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
    await sleep(150);
    return frames(page);
}

async function focus(page) {
    await page.evaluate(() => document.getElementById("canvas").focus());
}

async function visible(page, selector) {
    return page.$eval(selector, (element) => !element.hidden);
}

// A browser and a server of dir for the tests of one describe block.
function browserServing(dir) {
    const context = {};
    before(async () => {
        context.browser = await startBrowser();
        context.server = await startServer(dir);
        context.url = context.server.url;
    });
    after(async () => {
        await context.browser?.close();
        context.server?.server.close();
    });
    return context;
}

describe("the page", () => {
    const context = browserServing(pageDir);
    let page;
    const messages = [];

    before(async () => {
        page = await openPage(context.browser.browser, context.url, messages);
        await page.waitForFunction(() => document.getElementById("start").textContent === "click to start");
    });

    test("nothing moves before the canvas first gets focus", async () => {
        await sleep(700);
        assert.equal(await frames(page), 0);
        assert.ok(await visible(page, "#start"));
    });

    test("after the click the canvas shows the background and both structures of scene 0", async () => {
        await page.click("#canvas");
        await waitForFrames(page, 30);
        assert.ok(!(await visible(page, "#start")));
        const steps = await freeze(page);
        if (screenshot) {
            await page.screenshot({ path: screenshot });
        }
        await assertBackgroundShown(page);
        const bodies = bodiesAfter(0, steps);
        assert.equal(bodies.length, 4);
        await assertBodiesShown(page, bodies);
    });

    test("blur stops the frames and focus resumes them", async () => {
        const stopped = await frames(page);
        await sleep(500);
        assert.equal(await frames(page), stopped);
        await focus(page);
        await waitForFrames(page, stopped + 10, 5000);
    });

    test("a hard hit starts a sound: the audio context runs and a source plays", async () => {
        await page.waitForFunction(() => window.verletProbe.sourcesStarted > 0, { timeout: 20000 });
        const states = await page.evaluate(() => window.verletProbe.audioContexts.map((c) => c.state));
        assert.deepEqual(states, ["running"]);
    });

    test("Backspace shows scene 1", async () => {
        await page.keyboard.press("Backspace");
        const pressed = await frames(page);
        await waitForFrames(page, pressed + 20);
        const steps = (await freeze(page)) - pressed;
        await assertBackgroundShown(page);
        const bodies = bodiesAfter(1, steps);
        assert.equal(bodies.length, 6);
        await assertBodiesShown(page, bodies);
    });

    test("Space kicks the structures off their unkicked paths", async () => {
        await focus(page);
        await page.keyboard.press("Enter"); // scene 1 from its start again
        const restarted = await frames(page);
        await page.keyboard.press("Space");
        await waitForFrames(page, restarted + 40);
        const steps = (await freeze(page)) - restarted;
        const unkicked = bodiesAfter(1, steps);
        const differences = await differencesFromBackground(page, unkicked);
        const left = differences.filter((d) => d < showsBackground).length;
        assert.ok(left >= unkicked.length / 2, `${left} of ${unkicked.length} unkicked places are empty`);
    });

    test("Escape ends the program and the page says so", async () => {
        await focus(page);
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => !document.getElementById("ended").hidden, { timeout: 5000 });
        const ended = await frames(page);
        await sleep(300);
        assert.equal(await frames(page), ended);
        assert.equal(await page.$eval("#canvas", (c) => c.style.visibility), "hidden");
        assert.ok(!(await visible(page, "#error")));
        assert.deepEqual(messages.filter((m) => /error|abort/i.test(m)), []);
    });
});

describe("a settings file that fails", () => {
    const context = browserServing(missingSpritePageDir);

    test("shows the sprite's message in the error panel and on the console", async () => {
        const messages = [];
        const page = await openPage(context.browser.browser, context.url, messages);
        await page.waitForFunction(() => !document.getElementById("error").hidden, { timeout: 20000 });
        assert.equal(await page.$eval("#error", (e) => e.textContent), 'Cannot load sprite "stick".\n');
        assert.ok(messages.some((m) => m.includes('Cannot load sprite "stick".')));
        await page.waitForFunction(() => !document.getElementById("ended").hidden, { timeout: 5000 });
        assert.equal(await frames(page), 0);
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
    });
});
