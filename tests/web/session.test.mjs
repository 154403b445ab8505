// A session played on the page and downloaded ("Download this session")
// replays on the desktop: verlet-capture --replay gives the trace that
// verlet-trace gives for the recorded kicks, the same bytes as the desktop's
// own recording of such a session would.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";

import {
    assetsDir, frames, instrumentPage, outputOf, pageDir, sleep, startBrowser, startServer,
    waitForFrames,
} from "./harness.mjs";

const nativeTrace = resolve(process.env.VERLET_NATIVE_TRACE || "build/verlet-trace");
const nativeCapture = resolve(process.env.VERLET_NATIVE_CAPTURE || join(dirname(nativeTrace), "verlet-capture"));

// Every file the page hands to the browser to save: its name and text.
function catchDownloads() {
    window.verletDownloads = [];
    const createObjectURL = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
        const url = createObjectURL(blob);
        blob.text().then((text) => window.verletDownloads.push({ url, text }));
        return url;
    };
    // Not followed: a headless browser has nowhere to save it.
    HTMLAnchorElement.prototype.click = function () {
        window.verletSaved = { name: this.download, url: this.href };
    };
}

async function download(page) {
    const before = await page.evaluate(() => window.verletDownloads.length);
    await page.click("#download");
    await page.waitForFunction((n) => window.verletDownloads.length > n, {}, before);
    return page.evaluate(() => {
        const saved = window.verletSaved;
        const file = window.verletDownloads.find((d) => d.url === saved.url);
        return { name: saved.name, text: file.text };
    });
}

// The recording replayed by the desktop's capture tool: its trace.
function replayedTrace(recording) {
    const dir = mkdtempSync(join(tmpdir(), "verlet-web-replay-"));
    try {
        writeFileSync(join(dir, "session.txt"), recording);
        execFileSync(nativeCapture, ["--dir", assetsDir, "--replay", join(dir, "session.txt"),
                                     "--trace", join(dir, "trace.csv")], { stdio: "inherit" });
        return readFileSync(join(dir, "trace.csv"), "utf8");
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

describe("a session on the page", () => {
    const context = {};
    before(async () => {
        context.browser = await startBrowser();
        context.server = await startServer(pageDir);
    });
    after(async () => {
        await context.browser?.close();
        context.server?.server.close();
    });

    // Loaded with the downloads caught, clicked, a few frames presented.
    async function startedPage() {
        const page = await context.browser.browser.newPage();
        await page.evaluateOnNewDocument(instrumentPage);
        await page.evaluateOnNewDocument(catchDownloads);
        await page.goto(context.server.url, { waitUntil: "load" });
        await page.waitForFunction(() => document.getElementById("start").textContent.startsWith("click"));
        await page.click("#canvas");
        await waitForFrames(page, 5);
        return page;
    }

    test("downloaded, replays on the desktop with the trace of its kicks", async () => {
        const page = await startedPage();
        await sleep(300);
        await page.keyboard.press("Space");
        await sleep(300);
        await page.keyboard.press("Space");
        await page.keyboard.press("Space");
        await sleep(300);
        await page.keyboard.press("Space");
        await sleep(200);
        const shown = await frames(page);
        const saved = await download(page);
        assert.equal(saved.name, "verlet-session.txt");
        const lines = saved.text.trimEnd().split("\n");
        assert.deepEqual(lines.slice(0, 2), ["verlet-recording 1", "window 1024 768"]);
        const keys = lines.filter((line) => line.startsWith("key "));
        assert.equal(keys.length, 4, saved.text);
        const end = Number(/^end (\d+)$/.exec(lines.at(-1))[1]);
        assert.ok(end >= shown, `${end} frames recorded, ${shown} shown`);

        const kicks = keys.flatMap((line) => {
            const [, frame, name, ms] = line.split(" ");
            assert.equal(name, "space");
            return ["--kick", `${frame}:${ms}`];
        });
        const expected = outputOf(nativeTrace, ["--scene", "0", "--steps", String(end), ...kicks])
            .split("\n").filter((row) => !row.startsWith("0,")).join("\n");
        assert.equal(replayedTrace(saved.text), expected);
        await page.close();
    });

    test("after Escape the download is the whole session, with its frames", async () => {
        const page = await startedPage();
        await waitForFrames(page, 20);
        await page.keyboard.press("Backspace");
        await sleep(200);
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => !document.getElementById("ended").hidden);
        const shown = await frames(page);
        const saved = await download(page);
        const lines = saved.text.trimEnd().split("\n");
        assert.match(lines[2], /^key \d+ backspace \d+$/);
        assert.equal(lines.at(-1), `end ${shown}`);
        // The same bytes every replay.
        assert.equal(replayedTrace(saved.text), replayedTrace(saved.text));
        await page.close();
    });
});
