// Serves a folder of static files on 127.0.0.1 only: the web build for
// `scripts/run --web` and for the page tests. Only GET and HEAD of regular
// files whose real path lies inside the folder's real path; nothing is
// listed. Requests must name the server by a loopback name and its port
// (Host), so that a foreign site whose name points at 127.0.0.1 cannot read
// it. Files go out with their length and a validator (ETag, Last-Modified,
// 304 when unchanged), and as the build's precompressed NAME.gz where the
// client takes gzip. A file that cannot be opened or read ends only its own
// request; the server goes on.
//   node web/serve.mjs DIR [PORT]   (PORT 0 or none: any free port)
import { createServer } from "node:http";
import { createReadStream, realpathSync, statSync } from "node:fs";
import { open, realpath } from "node:fs/promises";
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
// (no permission, no descriptors left) gets its own status.
async function openRegularFile(file) {
    const handle = await open(file, "r");
    try {
        const stat = await handle.stat();
        if (!stat.isFile()) {
            await handle.close();
            return null;
        }
        return { handle, stat };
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

function notModified(request, etag, modified) {
    const match = request.headers["if-none-match"];
    if (match !== undefined) {
        return match.split(",").some((tag) => tag.trim() === etag || tag.trim() === "*");
    }
    const since = Date.parse(request.headers["if-modified-since"] || "");
    return !Number.isNaN(since) && Math.floor(modified / 1000) <= Math.floor(since / 1000);
}

async function serveFile(request, response, realRoot, path) {
    const file = await fileInside(realRoot, path);
    if (!file) {
        answer(response, 404, "not found");
        return;
    }
    // The precompressed copy the build wrote beside the file, when it is
    // inside the folder too and the client takes it.
    const compressed = acceptsGzip(request) ? await fileInside(realRoot, path + ".gz") : null;
    let opened = null;
    let encoded = false;
    try {
        if (compressed) {
            opened = await openRegularFile(compressed).catch(() => null);
            encoded = opened !== null;
        }
        opened ??= await openRegularFile(file);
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
    headers["Content-Length"] = stat.size;
    if (request.method === "HEAD") {
        await handle.close();
        response.writeHead(200, headers).end();
        return;
    }
    response.writeHead(200, headers);
    // The stream owns the descriptor from here: pipeline closes it when the
    // file is sent, when reading fails and when the client goes away.
    const stream = createReadStream(null, { fd: handle, autoClose: true });
    pipeline(stream, response, (error) => {
        if (error && !response.writableEnded) {
            response.destroy();
        }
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
    const server = createServer((request, response) => {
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
    // A client that breaks its connection ends only that connection.
    server.on("clientError", (error, socket) => socket.destroy());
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
