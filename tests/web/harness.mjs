// What the page tests share: the web build's folders, a server of the page on
// 127.0.0.1, and Debian's Chromium, headless, driven with puppeteer-core.
// Each test run starts its own server and browser and stops them after.
import { execFileSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { serve } from "../../web/serve.mjs";

const top = resolve(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "../..");

function folder(variable, fallback) {
    return resolve(process.env[variable] || join(top, fallback));
}

export const pageDir = folder("VERLET_WEB_PAGE", "build-web");
export const workDir = folder("VERLET_WEB_WORK", "build-web-work");
export const missingSpritePageDir = join(workDir, "cmake", "missing-sprite-page");
export const assetsDir = join(top, "assets");

const require = createRequire(join(workDir, "npm", "package.json"));
const puppeteer = require("puppeteer-core");

const chromiumFlags = [
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
];

// Serves dir, with the default assets under /assets/ for reference pictures.
export async function startServer(dir) {
    return serve(dir, 0, { "/assets/": assetsDir });
}

export async function startBrowser(extraFlags = []) {
    const profile = mkdtempSync(join(tmpdir(), "verlet-web-chromium-"));
    // Chromium's sandbox needs user namespaces, which a container run as root
    // may not offer.
    const browser = await puppeteer.launch({
        executablePath: process.env.VERLET_CHROMIUM || "/usr/bin/chromium",
        headless: true,
        userDataDir: profile,
        args: [...chromiumFlags, ...extraFlags, "--no-sandbox", "--window-size=1100,880"],
        defaultViewport: { width: 1100, height: 880 },
    });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// Installed before any of the page's scripts: counts the program's frames
// (each present asks for one animation frame) and the sounds the page starts.
export function instrumentPage() {
    window.verletProbe = { frames: 0, firstFrameAt: 0, sourcesStarted: 0, audioContexts: [] };
    const probe = window.verletProbe;
    const requestFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
        probe.frames += 1;
        if (!probe.firstFrameAt) {
            probe.firstFrameAt = performance.now();
        }
        return requestFrame(callback);
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
        probe.sourcesStarted += 1;
        return start.apply(this, args);
    };
    const NativeAudioContext = window.AudioContext;
    window.AudioContext = window.webkitAudioContext = class extends NativeAudioContext {
        constructor(...args) {
            super(...args);
            probe.audioContexts.push(this);
        }
    };
}

export async function openPage(browser, url, messages, viewport) {
    const page = await browser.newPage();
    if (viewport) {
        await page.setViewport(viewport);
    }
    page.on("console", (message) => messages?.push(message.text()));
    page.on("pageerror", (error) => messages?.push(String(error)));
    await page.evaluateOnNewDocument(instrumentPage);
    await page.goto(url, { waitUntil: "load" });
    return page;
}

// The frames the program has presented (one step each).
export async function frames(page) {
    return page.evaluate(() => window.Module?.verletPresented ?? 0);
}

export async function waitForFrames(page, count, timeout = 20000) {
    await page.waitForFunction((n) => (window.Module?.verletPresented ?? 0) >= n, { timeout, polling: 20 }, count);
}

// What a command prints, through a file: node ends a process before its
// writes to a pipe are out, a file it writes at once.
export function outputOf(command, args) {
    const dir = mkdtempSync(join(tmpdir(), "verlet-web-run-"));
    const output = join(dir, "output.txt");
    const fd = openSync(output, "w");
    try {
        execFileSync(command, args, { stdio: ["ignore", fd, "inherit"] });
        return readFileSync(output, "utf8");
    } finally {
        closeSync(fd);
        rmSync(dir, { recursive: true, force: true });
    }
}

export function sleep(ms) {
    return new Promise((done) => setTimeout(done, ms));
}
