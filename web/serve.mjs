// Serves a folder of static files on 127.0.0.1 only: the web build for
// `scripts/run --web` and for the page tests. Only GET and HEAD of regular
// files whose real path lies inside the folder's real path; nothing is
// listed. Requests must name the server by a loopback name and its port
// (Host), so that a foreign site whose name points at 127.0.0.1 cannot read
// it. Files go out with their length and a validator (ETag, compared weakly
// for If-None-Match; Last-Modified, 304 when unchanged, a date in the future
// ignored), single byte ranges (206, 416), and as the build's precompressed
// NAME.gz where the client takes gzip and the copy is not older than its
// file. Only regular files are opened, and opened without blocking, so that
// a FIFO put in the folder cannot hold the server up. A file that cannot be
// opened or read ends only its own request; the server goes on. Headers must
// come within a few seconds and fit in 16 KiB (431 otherwise); an idle
// connection is closed; at the connection limit the oldest connection that
// has not yet sent a request makes room for a new one.
//   node web/serve.mjs DIR [PORT]   (PORT 0 or none: any free port)
import { createServer } from "node:http";
import { constants, createReadStream, realpathSync, statSync } from "node:fs";
import { open, realpath, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { pipeline } from "node:stream";
import { fileURLToPath } from "node:url";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".wav": "audio/wav",
    ".xml": "application/xml",
};

const loopbackNames = ["localhost", "127.0.0.1", "[::1]"];

// What fits a server of one machine's own page: a few clients, small requests.
export const limits = {
    headerBytes: 16 * 1024,
    headersSeconds: 5,
    requestSeconds: 30,
    idleSeconds: 10,
    connections: 128,
};

// The path a request names, below the folder, or null.
function requestedPath(url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
    } catch {
        return null;
    }
    if (path.includes("\0")) {
        return null;
    }
    return path.endsWith("/") ? path + "index.html" : path;
}

// The real path of a regular file inside realRoot that path names, or null:
// links are followed, and whatever they reach outside the folder is not served.
async function fileInside(realRoot, path) {
    let real;
    try {
        real = await realpath(join(realRoot, path));
    } catch {
        return null;
    }
    return real.startsWith(realRoot + sep) ? real : null;
}

function acceptsGzip(request) {
    const accepted = String(request.headers["accept-encoding"] || "");
    return accepted.split(",").some((part) => {
        const [coding, ...parameters] = part.trim().split(";");
        const zero = parameters.some((p) => /^\s*q\s*=\s*0(\.0*)?\s*$/.test(p));
        return coding.trim().toLowerCase() === "gzip" && !zero;
    });
}

function hostAllowed(request, port) {
    const host = String(request.headers.host || "").toLowerCase();
    return loopbackNames.some((name) => host === `${name}:${port}` || (port === 80 && host === name));
}

function answer(response, status, text, headers = {}) {
    if (response.headersSent) {
        response.destroy();
        return;
    }
    response.writeHead(status, { "Content-Type": "text/plain", ...headers }).end(text + "\n");
}

// Opened before anything is answered, so that a file that cannot be opened
// (no permission, no descriptors left) gets its own status. Only a regular
// file is opened, and without blocking, so that a FIFO swapped in after the
// check still cannot hold the open up; checked again once open.
async function openRegularFile(file) {
    if (!(await stat(file)).isFile()) {
        return null;
    }
    const handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
    try {
        const opened = await handle.stat();
        if (!opened.isFile()) {
            await handle.close();
            return null;
        }
        return { handle, stat: opened };
    } catch (error) {
        await handle.close();
        throw error;
    }
}

function openFailureStatus(error) {
    if (error.code === "EACCES" || error.code === "EPERM") {
        return [403, "forbidden"];
    }
    if (error.code === "EMFILE" || error.code === "ENFILE") {
        return [503, "busy"];
    }
    return [404, "not found"];
}

// W/"x" and "x" name the same tag for If-None-Match.
function opaqueTag(tag) {
    const trimmed = tag.trim();
    return trimmed.startsWith("W/") ? trimmed.slice(2) : trimmed;
}

function notModified(request, etag, modified) {
    const match = request.headers["if-none-match"];
    if (match !== undefined) {
        return match.split(",").some((tag) => tag.trim() === "*" || opaqueTag(tag) === opaqueTag(etag));
    }
    const since = Date.parse(request.headers["if-modified-since"] || "");
    // A date in the future says nothing about the file.
    if (Number.isNaN(since) || since > Date.now()) {
        return false;
    }
    return Math.floor(modified / 1000) <= Math.floor(since / 1000);
}

// The one byte range a request asks for: null for the whole file (no Range,
// several ranges, another unit, an If-Range that does not match), "none"
// when it lies outside the file, else { start, end } (end included).
function requestedRange(request, size, etag, modified) {
    const header = request.headers.range;
    if (!header) {
        return null;
    }
    const ifRange = request.headers["if-range"];
    if (ifRange && ifRange.trim() !== etag && Date.parse(ifRange) !== Math.floor(modified / 1000) * 1000) {
        return null;
    }
    const found = /^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$/i.exec(header);
    if (!found || (found[1] === "" && found[2] === "")) {
        return null;
    }
    let start;
    let end;
    if (found[1] === "") {
        const suffix = Number(found[2]);
        if (suffix === 0) {
            return "none";
        }
        start = Math.max(0, size - suffix);
        end = size - 1;
    } else {
        start = Number(found[1]);
        end = found[2] === "" ? size - 1 : Math.min(Number(found[2]), size - 1);
        if (found[2] !== "" && Number(found[2]) < start) {
            return null; // not a valid range: ignored
        }
    }
    return start >= size ? "none" : { start, end };
}

async function serveFile(request, response, realRoot, path) {
    const file = await fileInside(realRoot, path);
    if (!file) {
        answer(response, 404, "not found");
        return;
    }
    // The precompressed copy the build wrote beside the file, when it is
    // inside the folder too, the client takes it, it is not older than the
    // file and no range is asked for (ranges count the file's own bytes).
    const compressed =
        acceptsGzip(request) && !request.headers.range ? await fileInside(realRoot, path + ".gz") : null;
    let opened = null;
    let encoded = false;
    try {
        opened = await openRegularFile(file);
        if (opened && compressed) {
            const copy = await openRegularFile(compressed).catch(() => null);
            if (copy && copy.stat.mtimeMs >= opened.stat.mtimeMs) {
                await opened.handle.close();
                opened = copy;
                encoded = true;
            } else {
                await copy?.handle.close();
            }
        }
    } catch (error) {
        const [status, text] = openFailureStatus(error);
        answer(response, status, text);
        return;
    }
    if (!opened) {
        answer(response, 404, "not found");
        return;
    }
    const { handle, stat } = opened;
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoded ? "-gz" : ""}"`;
    const headers = {
        "Content-Type": types[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
        ETag: etag,
        "Last-Modified": new Date(stat.mtimeMs).toUTCString(),
        "Accept-Ranges": "bytes",
        Vary: "Accept-Encoding",
    };
    if (encoded) {
        headers["Content-Encoding"] = "gzip";
    }
    if (notModified(request, etag, stat.mtimeMs)) {
        await handle.close();
        response.writeHead(304, headers).end();
        return;
    }
    const range = requestedRange(request, stat.size, etag, stat.mtimeMs);
    if (range === "none") {
        await handle.close();
        answer(response, 416, "range not satisfiable", { "Content-Range": `bytes */${stat.size}` });
        return;
    }
    let status = 200;
    let start = 0;
    let end = stat.size - 1;
    if (range) {
        ({ start, end } = range);
        status = 206;
        headers["Content-Range"] = `bytes ${start}-${end}/${stat.size}`;
    }
    headers["Content-Length"] = end - start + 1;
    if (request.method === "HEAD" || end < start) {
        await handle.close();
        response.writeHead(status, headers).end();
        return;
    }
    response.writeHead(status, headers);
    // The stream owns the descriptor from here: pipeline closes it when the
    // file is sent, when reading fails and when the client goes away.
    const stream = createReadStream(null, { fd: handle, autoClose: true, start, end });
    pipeline(stream, response, (error) => {
        if (error && !response.writableEnded) {
            response.destroy();
        }
    });
}

// The status line a broken request gets before its connection is closed.
function clientErrorAnswer(error) {
    if (error.code === "HPE_HEADER_OVERFLOW") {
        return "431 Request Header Fields Too Large";
    }
    if (error.code === "HPE_HEADERS_TIMEOUT" || error.code === "ERR_HTTP_REQUEST_TIMEOUT") {
        return "408 Request Timeout";
    }
    return "400 Bad Request";
}

// At the limit, the oldest connection that has sent no request yet (a slow
// or idle client) is closed for the new one; where every one is busy with a
// request, the new one is.
function limitConnections(server) {
    const connections = new Set();
    const waiting = new Set(); // in arrival order
    server.on("connection", (socket) => {
        connections.add(socket);
        waiting.add(socket);
        socket.once("close", () => {
            connections.delete(socket);
            waiting.delete(socket);
        });
        if (connections.size > limits.connections) {
            const oldest = waiting.values().next().value;
            (oldest && oldest !== socket ? oldest : socket).destroy();
        }
    });
    server.on("request", (request, response) => {
        waiting.delete(request.socket);
        response.once("finish", () => {
            if (!request.socket.destroyed) {
                waiting.add(request.socket); // idle until its next request
            }
        });
    });
}

// Resolves to { server, url } once listening. extraRoots maps a path
// prefix ("/assets/") to another folder, for the tests.
export function serve(dir, port = 0, extraRoots = {}) {
    let realRoot;
    try {
        realRoot = realpathSync(resolve(dir));
        if (!statSync(realRoot).isDirectory()) {
            throw Object.assign(new Error(`${resolve(dir)} is not a folder`), { code: "ENOTDIR" });
        }
    } catch (error) {
        return Promise.reject(error);
    }
    const extra = Object.entries(extraRoots).map(([prefix, folder]) => [prefix, realpathSync(resolve(folder))]);
    let listeningPort = port;
    const options = {
        maxHeaderSize: limits.headerBytes,
        headersTimeout: limits.headersSeconds * 1000,
        requestTimeout: limits.requestSeconds * 1000,
        connectionsCheckingInterval: 1000, // how often the two above are looked at
        keepAliveTimeout: limits.idleSeconds * 1000,
    };
    const server = createServer(options, (request, response) => {
        if (!hostAllowed(request, listeningPort)) {
            answer(response, 421, "wrong host");
            return;
        }
        if (request.method !== "GET" && request.method !== "HEAD") {
            answer(response, 405, "method not allowed", { Allow: "GET, HEAD" });
            return;
        }
        const found = extra.find(([prefix]) => request.url.startsWith(prefix));
        const path = requestedPath(found ? "/" + request.url.slice(found[0].length) : request.url);
        if (!path) {
            answer(response, 404, "not found");
            return;
        }
        serveFile(request, response, found ? found[1] : realRoot, path).catch(() => answer(response, 500, "error"));
    });
    server.timeout = limits.idleSeconds * 1000;
    limitConnections(server);
    // A client that breaks its connection, or sends too much or too slowly,
    // ends only that connection, told why where it can still hear it.
    server.on("clientError", (error, socket) => {
        if (socket.writable && !socket.destroyed && error.code !== "ECONNRESET") {
            socket.end(`HTTP/1.1 ${clientErrorAnswer(error)}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
            socket.destroySoon?.();
        } else {
            socket.destroy();
        }
    });
    return new Promise((resolveListening, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
            server.off("error", reject);
            // Listening, a failed accept (no descriptors left) costs only
            // that connection.
            server.on("error", (error) => console.error(`serve.mjs: ${error.message}`));
            listeningPort = server.address().port;
            resolveListening({ server, url: `http://127.0.0.1:${listeningPort}/` });
        });
    });
}

function why(error, dir, port) {
    if (error.code === "EADDRINUSE") {
        return `port ${port} is in use`;
    }
    if (error.code === "ENOENT") {
        return `${resolve(dir)}: no such folder`;
    }
    if (error.code === "ENOTDIR") {
        return `${resolve(dir)}: not a folder`;
    }
    if (error.code === "EACCES") {
        return error.syscall === "listen" ? `port ${port}: not allowed` : `${resolve(dir)}: not allowed`;
    }
    return error.message;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const [dir, portText] = process.argv.slice(2);
    const port = Number(portText || 0);
    if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
        console.error("usage: node web/serve.mjs DIR [PORT]");
        process.exit(2);
    }
    try {
        const { url } = await serve(dir, port);
        console.log(`serving ${resolve(dir)} at ${url} (Ctrl+C stops)`);
    } catch (error) {
        console.error(`serve.mjs: ${why(error, dir, port)}`);
        process.exit(1);
    }
}
