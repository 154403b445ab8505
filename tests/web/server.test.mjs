// web/serve.mjs as its own process, the way scripts/run --web starts it, on a
// folder of the test's own: what it answers to loopback and foreign Host
// names, links out of the folder, validators and the precompressed copies;
// files it cannot open, descriptors running out and downloads abandoned
// half-way leave it running with no descriptor left open; a stale .gz, a
// FIFO, slow and oversized headers, weak tags, future dates and byte ranges;
// a port in use and a missing folder are one line and exit code 1.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import {
    chmodSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    rmSync,
    symlinkSync,
    utimesSync,
    writeFileSync,
} from "node:fs";
import { request } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { sleep } from "./harness.mjs";

const serverScript = resolve(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "../../web/serve.mjs");
const bigSize = 8 << 20; // far more than the socket buffers hold, so a download stays open

// A folder readable by everyone (the server may run as another user).
function makeFolder() {
    const dir = mkdtempSync(join(tmpdir(), "verlet-serve-"));
    chmodSync(dir, 0o755);
    writeFileSync(join(dir, "index.html"), "<!doctype html><title>t</title>\n");
    const script = "console.log('the page');\n".repeat(200);
    writeFileSync(join(dir, "page.js"), script);
    writeFileSync(join(dir, "page.js.gz"), gzipSync(script));
    writeFileSync(join(dir, "big.data"), Buffer.alloc(bigSize, 7));
    writeFileSync(join(dir, "secret.txt"), "unreadable\n");
    mkdirSync(join(dir, "inner"));
    writeFileSync(join(dir, "inner", "file.txt"), "inner\n");
    symlinkSync("/etc", join(dir, "etc-link"));
    symlinkSync(join(dir, "inner", "file.txt"), join(dir, "link-inside.txt"));
    return dir;
}

// Starts `node serve.mjs dir 0` (under a shell prefix: ulimit, another user)
// and resolves once it names its address.
function startServer(dir, prefix = []) {
    const command = [...prefix, process.execPath, serverScript, dir, "0"];
    const child = spawn(command[0], command.slice(1), { stdio: ["ignore", "pipe", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    return new Promise((resolveStarted, reject) => {
        let stdout = "";
        child.stdout.on("data", (chunk) => {
            stdout += chunk;
            const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
            if (found) {
                resolveStarted({ child, port: Number(found[1]), stderr: () => stderr });
            }
        });
        child.once("exit", (code) => reject(new Error(`server ended with ${code}: ${stderr}`)));
    });
}

function stopServer(server) {
    if (server && server.child.exitCode === null) {
        server.child.kill();
    }
}

// One request; resolves to { status, headers, body }.
function get(port, path, headers = {}, method = "GET") {
    return new Promise((resolveAnswer, reject) => {
        const outgoing = request(
            { host: "127.0.0.1", port, path, method, headers: { Host: `127.0.0.1:${port}`, ...headers } },
            (response) => {
                const chunks = [];
                response.on("data", (chunk) => chunks.push(chunk));
                response.on("end", () =>
                    resolveAnswer({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
                response.on("error", reject);
            },
        );
        outgoing.on("error", reject);
        outgoing.setTimeout(10000, () => outgoing.destroy(new Error(`no answer to ${path} within 10 s`)));
        outgoing.end();
    });
}

// Asks for the big file, reads its first byte and hangs up. A server out of
// descriptors may close the connection before it answers, or leave it
// waiting: either way the download ends here.
function abandonDownload(port) {
    return new Promise((done) => {
        const socket = connect(port, "127.0.0.1", () =>
            socket.write(`GET /big.data HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`));
        socket.setTimeout(10000, () => socket.destroy());
        socket.once("data", () => socket.destroy());
        socket.on("error", () => {});
        socket.once("close", done);
    });
}

// The server's open descriptors of files in dir.
function openFilesUnder(pid, dir) {
    const fds = `/proc/${pid}/fd`;
    let count = 0;
    for (const fd of readdirSync(fds)) {
        try {
            if (spawnSync("readlink", [join(fds, fd)], { encoding: "utf8" }).stdout.startsWith(dir)) {
                ++count;
            }
        } catch {
            // gone meanwhile
        }
    }
    return count;
}

async function waitFor(check, timeout = 5000) {
    const until = Date.now() + timeout;
    while (!check() && Date.now() < until) {
        await sleep(50);
    }
    return check();
}

describe("the server", { timeout: 60000 }, () => {
    let dir;
    let server;
    before(async () => {
        dir = makeFolder();
        server = await startServer(dir);
    });
    after(() => {
        stopServer(server);
        rmSync(dir, { recursive: true, force: true });
    });

    test("answers only loopback names with its port in Host", async () => {
        const cases = [
            [`127.0.0.1:${server.port}`, 200],
            [`localhost:${server.port}`, 200],
            [`[::1]:${server.port}`, 200],
            ["attacker.example", 421],
            [`attacker.example:${server.port}`, 421],
            [`localhost:${server.port + 1}`, 421],
            ["localhost", 421],
        ];
        for (const [host, status] of cases) {
            assert.equal((await get(server.port, "/", { Host: host })).status, status, host);
        }
    });

    test("serves files inside the folder, links included, and nothing a link reaches outside it", async () => {
        const cases = [
            ["/index.html", 200],
            ["/inner/file.txt", 200],
            ["/link-inside.txt", 200],
            ["/etc-link/passwd", 404],
            ["/etc-link/hostname", 404],
            ["/../../../etc/passwd", 404],
            ["/%2e%2e/%2e%2e/etc/passwd", 404],
            ["/inner/", 404],
            ["/missing.txt", 404],
        ];
        for (const [path, status] of cases) {
            assert.equal((await get(server.port, path)).status, status, path);
        }
        assert.equal((await get(server.port, "/link-inside.txt")).body.toString(), "inner\n");
    });

    test("sends the length and a validator, and 304 for an unchanged file", async () => {
        const first = await get(server.port, "/big.data");
        assert.equal(first.status, 200);
        assert.equal(Number(first.headers["content-length"]), bigSize);
        assert.equal(first.body.length, bigSize);
        assert.ok(first.headers.etag);
        assert.ok(first.headers["last-modified"]);
        const byTag = await get(server.port, "/big.data", { "If-None-Match": first.headers.etag });
        assert.equal(byTag.status, 304);
        assert.equal(byTag.body.length, 0);
        const byDate = await get(server.port, "/big.data", { "If-Modified-Since": first.headers["last-modified"] });
        assert.equal(byDate.status, 304);
        const otherTag = await get(server.port, "/big.data", { "If-None-Match": '"other"' });
        assert.equal(otherTag.status, 200);
        const head = await get(server.port, "/big.data", {}, "HEAD");
        assert.equal(Number(head.headers["content-length"]), bigSize);
        assert.equal((await get(server.port, "/big.data", {}, "POST")).status, 405);
    });

    test("sends the precompressed copy to a client that takes gzip, the plain file to others", async () => {
        const plain = await get(server.port, "/page.js");
        assert.equal(plain.headers["content-encoding"], undefined);
        const compressed = await get(server.port, "/page.js", { "Accept-Encoding": "br, gzip" });
        assert.equal(compressed.headers["content-encoding"], "gzip");
        assert.equal(Number(compressed.headers["content-length"]), compressed.body.length);
        assert.ok(compressed.body.length < plain.body.length);
        assert.equal(compressed.headers["content-type"], plain.headers["content-type"]);
        assert.notEqual(compressed.headers.etag, plain.headers.etag);
        assert.match(compressed.headers.vary, /Accept-Encoding/);
        const refused = await get(server.port, "/page.js", { "Accept-Encoding": "gzip;q=0" });
        assert.equal(refused.headers["content-encoding"], undefined);
    });

    test("closes the file of every download abandoned half-way", async () => {
        const before = openFilesUnder(server.child.pid, dir);
        for (let i = 0; i < 40; ++i) {
            await abandonDownload(server.port);
        }
        assert.ok(await waitFor(() => openFilesUnder(server.child.pid, dir) === before),
            `${openFilesUnder(server.child.pid, dir) - before} files left open`);
        assert.equal((await get(server.port, "/index.html")).status, 200);
    });
});

// Sends `text` on a connection of its own and resolves to what comes back
// before the server closes it ("" when nothing does within `timeout`), with
// the time that took.
function rawExchange(port, text, timeout = 10000) {
    return new Promise((done) => {
        const started = Date.now();
        let received = "";
        const socket = connect(port, "127.0.0.1", () => socket.write(text));
        socket.setTimeout(timeout, () => socket.destroy());
        socket.on("data", (chunk) => (received += chunk));
        socket.on("error", () => {});
        socket.once("close", () => done({ received, seconds: (Date.now() - started) / 1000 }));
    });
}

describe("what a stray file or client cannot do to the server", { timeout: 60000 }, () => {
    let dir;
    let server;
    before(async () => {
        dir = makeFolder();
        // A copy older than its file: edited after the build compressed it.
        writeFileSync(join(dir, "edited.js"), "console.log('new');\n".repeat(100));
        writeFileSync(join(dir, "edited.js.gz"), gzipSync("console.log('old');\n".repeat(100)));
        const hourAgo = new Date(Date.now() - 3600 * 1000);
        utimesSync(join(dir, "edited.js.gz"), hourAgo, hourAgo);
        for (const name of ["fifo.data", "index.html.gz"]) {
            assert.equal(spawnSync("mkfifo", [join(dir, name)]).status, 0, "mkfifo");
        }
        server = await startServer(dir);
    });
    after(() => {
        stopServer(server);
        rmSync(dir, { recursive: true, force: true });
    });

    test("stale .gz: a copy older than its file is not sent, the file is", async () => {
        const answer = await get(server.port, "/edited.js", { "Accept-Encoding": "gzip" });
        assert.equal(answer.headers["content-encoding"], undefined);
        assert.match(answer.body.toString(), /new/);
    });

    test("FIFO: not opened, 404, and the server goes on; a FIFO in a .gz's place gives the file", async () => {
        const fifos = [];
        for (let i = 0; i < 8; ++i) { // more than node's threads for file work
            fifos.push(get(server.port, "/fifo.data"));
        }
        assert.deepEqual((await Promise.all(fifos)).map((a) => a.status), Array(8).fill(404));
        const page = await get(server.port, "/index.html", { "Accept-Encoding": "gzip" });
        assert.equal(page.status, 200);
        assert.equal(page.headers["content-encoding"], undefined);
    });

    test("slow headers: another client is answered meanwhile, the slow ones are closed with 408", async () => {
        const slow = [];
        for (let i = 0; i < 200; ++i) { // more than the connection limit
            slow.push(rawExchange(server.port, `GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n`, 20000));
        }
        await sleep(500);
        const started = Date.now();
        assert.equal((await get(server.port, "/index.html")).status, 200);
        assert.ok(Date.now() - started < 2000, `answered after ${Date.now() - started} ms`);
        const ends = await Promise.all(slow);
        assert.ok(ends.every((end) => end.seconds < 15), "a slow connection stayed open");
        assert.ok(ends.some((end) => /^HTTP\/1\.1 408/.test(end.received)), "no 408");
    });

    test("431: headers beyond 16 KiB get 431 Request Header Fields Too Large", async () => {
        const big = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nX-Big: ${"a".repeat(20000)}\r\n\r\n`;
        const { received } = await rawExchange(server.port, big);
        assert.match(received, /^HTTP\/1\.1 431 /);
        assert.equal((await get(server.port, "/index.html")).status, 200);
    });

    test("weak tags: W/ and plain forms of the tag match for If-None-Match, others do not", async () => {
        const { etag } = (await get(server.port, "/page.js")).headers;
        const cases = [
            [etag, 304],
            [`W/${etag}`, 304],
            [`"other", W/${etag}`, 304],
            ['W/"other"', 200],
            ["*", 304],
        ];
        for (const [tags, status] of cases) {
            assert.equal((await get(server.port, "/page.js", { "If-None-Match": tags })).status, status, tags);
        }
    });

    test("future date: an If-Modified-Since in the future is ignored, a past one after the file gives 304", async () => {
        const future = new Date(Date.now() + 24 * 3600 * 1000).toUTCString();
        assert.equal((await get(server.port, "/page.js", { "If-Modified-Since": future })).status, 200);
        const { "last-modified": modified } = (await get(server.port, "/page.js")).headers;
        assert.equal((await get(server.port, "/page.js", { "If-Modified-Since": modified })).status, 304);
    });

    test("ranges: one range gives 206 with its bytes, one outside the file 416, several the whole file", async () => {
        const whole = await get(server.port, "/page.js");
        assert.equal(whole.headers["accept-ranges"], "bytes");
        const size = whole.body.length;
        const cases = [
            ["bytes=0-9", 206, 0, 9],
            ["bytes=10-", 206, 10, size - 1],
            ["bytes=-5", 206, size - 5, size - 1],
            [`bytes=5-${size + 100}`, 206, 5, size - 1],
            [`bytes=${size}-`, 416],
            ["bytes=0-1,5-6", 200, 0, size - 1],
            ["lines=1-2", 200, 0, size - 1],
        ];
        for (const [range, status, start, end] of cases) {
            // A gzip client gets ranges of the file itself.
            const answer = await get(server.port, "/page.js", { Range: range, "Accept-Encoding": "gzip" });
            assert.equal(answer.status, status, range);
            if (status === 416) {
                assert.equal(answer.headers["content-range"], `bytes */${size}`, range);
                continue;
            }
            assert.equal(answer.headers["content-encoding"], undefined, range);
            assert.deepEqual(answer.body, whole.body.subarray(start, end + 1), range);
            if (status === 206) {
                assert.equal(answer.headers["content-range"], `bytes ${start}-${end}/${size}`, range);
            }
        }
        const stale = await get(server.port, "/page.js", { Range: "bytes=0-9", "If-Range": '"other"' });
        assert.equal(stale.status, 200, "If-Range that does not match");
    });
});

describe("a server that runs short", { timeout: 60000 }, () => {
    const dirs = [];
    const servers = [];
    after(() => {
        servers.forEach(stopServer);
        dirs.forEach((dir) => rmSync(dir, { recursive: true, force: true }));
    });

    test("out of descriptors it refuses requests and goes on", async () => {
        const dir = makeFolder();
        dirs.push(dir);
        const server = await startServer(dir, ["bash", "-c", 'ulimit -n 64 && exec "$@"', "limited"]);
        servers.push(server);
        const downloads = [];
        for (let i = 0; i < 70; ++i) {
            downloads.push(abandonDownload(server.port));
        }
        await Promise.all(downloads);
        assert.equal(server.child.exitCode, null, server.stderr());
        assert.ok(await waitFor(() => openFilesUnder(server.child.pid, dir) === 0));
        assert.equal((await get(server.port, "/index.html")).status, 200);
    });

    test("a file it may not read gets 403 and the server goes on", async (t) => {
        const dir = makeFolder();
        dirs.push(dir);
        chmodSync(join(dir, "secret.txt"), 0o000);
        // Root reads any file: then the server runs as nobody, where it can.
        let prefix = [];
        if (process.getuid() === 0) {
            const probe = spawnSync("setpriv", ["--reuid=nobody", "--regid=nogroup", "--clear-groups", "true"]);
            if (probe.status !== 0) {
                t.skip("running as root without setpriv to become nobody: no file is unreadable");
                return;
            }
            prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"];
        }
        const server = await startServer(dir, prefix);
        servers.push(server);
        assert.equal((await get(server.port, "/secret.txt")).status, 403);
        assert.equal((await get(server.port, "/index.html")).status, 200);
        assert.equal(server.child.exitCode, null);
    });
});

describe("a server that cannot start", { timeout: 60000 }, () => {
    function run(args) {
        return spawnSync(process.execPath, [serverScript, ...args], { encoding: "utf8", timeout: 10000 });
    }

    test("a port in use and a missing folder: one line each, exit code 1", async () => {
        const dir = makeFolder();
        const server = await startServer(dir);
        try {
            const cases = [
                [[dir, String(server.port)], new RegExp(`port ${server.port} is in use`)],
                [[join(dir, "nowhere")], /nowhere: no such folder/],
                [[join(dir, "index.html")], /index\.html: not a folder/],
            ];
            for (const [args, message] of cases) {
                const result = run(args);
                assert.equal(result.status, 1, args.join(" "));
                assert.match(result.stderr, message);
                assert.equal(result.stderr.trim().split("\n").length, 1, result.stderr);
            }
        } finally {
            stopServer(server);
            rmSync(dir, { recursive: true, force: true });
        }
    });
});
