// Serves a folder of static files on 127.0.0.1 only: the web build for
// `scripts/run --web` and for the page tests. Only GET and HEAD of files
// inside the folder; nothing is listed.
//   node web/serve.mjs DIR [PORT]   (PORT 0 or none: any free port)
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".wav": "audio/wav",
    ".xml": "application/xml",
};

// The file a request names, or null when it names none inside root.
function fileOf(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
    } catch {
        return null;
    }
    if (path.endsWith("/")) {
        path += "index.html";
    }
    const file = resolve(join(root, path));
    if (!file.startsWith(root + sep)) {
        return null;
    }
    try {
        return statSync(file).isFile() ? file : null;
    } catch {
        return null;
    }
}

// Resolves to { server, url } once listening. extraRoots maps a path
// prefix ("/assets/") to another folder, for the tests.
export function serve(dir, port = 0, extraRoots = {}) {
    const root = resolve(dir);
    const server = createServer((request, response) => {
        if (request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(405, { Allow: "GET, HEAD" }).end();
            return;
        }
        let file = null;
        const prefix = Object.keys(extraRoots).find((p) => request.url.startsWith(p));
        if (prefix) {
            file = fileOf(resolve(extraRoots[prefix]), "/" + request.url.slice(prefix.length));
        } else {
            file = fileOf(root, request.url);
        }
        if (!file) {
            response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
            return;
        }
        response.writeHead(200, {
            "Content-Type": types[extname(file)] || "application/octet-stream",
            "Cache-Control": "no-cache",
        });
        if (request.method === "HEAD") {
            response.end();
        } else {
            createReadStream(file).pipe(response);
        }
    });
    return new Promise((resolveListening, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
            const address = server.address();
            resolveListening({ server, url: `http://127.0.0.1:${address.port}/` });
        });
    });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const [dir, port] = process.argv.slice(2);
    if (!dir) {
        console.error("usage: node web/serve.mjs DIR [PORT]");
        process.exit(2);
    }
    const { url } = await serve(dir, Number(port || 0));
    console.log(`serving ${resolve(dir)} at ${url} (Ctrl+C stops)`);
}
