// The physics in the browser is the desktop's: verlet-trace built with
// Emscripten and run under node prints, for every scene with kicks, the same
// bodies as the native trace tool, the angles (atan2 of each libm) within 1e-6.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import { test } from "node:test";

import { outputOf, workDir } from "./harness.mjs";

const nativeTrace = resolve(process.env.VERLET_NATIVE_TRACE || "build/verlet-trace");
const webTrace = join(workDir, "cmake", "verlet-trace.js");

const angleColumn = "angle";
const angleTolerance = 1e-6;


function traceArguments(scene) {
    return ["--scene", String(scene), "--steps", "600", "--kick", "60:1234", "--kick", "250:987654",
            "--kick", "251:40000"];
}

for (let scene = 0; scene < 8; ++scene) {
    test(`scene ${scene}: the web trace is the native one`, () => {
        const args = traceArguments(scene);
        const native = outputOf(nativeTrace, args).trimEnd().split("\n");
        const web = outputOf("node", ["--no-experimental-fetch", webTrace, ...args]).trimEnd().split("\n");
        assert.equal(web.length, native.length, "as many rows");
        const columns = native[0].split(",");
        assert.deepEqual(web[0].split(","), columns);
        const angle = columns.indexOf(angleColumn);
        for (let row = 1; row < native.length; ++row) {
            const n = native[row].split(",");
            const w = web[row].split(",");
            for (let c = 0; c < columns.length; ++c) {
                if (c === angle) {
                    const difference = Math.abs(Number(w[c]) - Number(n[c]));
                    assert.ok(difference <= angleTolerance,
                              `row ${row} (${native[row]}): angle differs by ${difference}`);
                } else if (w[c] !== n[c]) {
                    assert.fail(`row ${row}: ${columns[c]} is ${w[c]} on the web, ${n[c]} natively`);
                }
            }
        }
    });
}

test("the web trace reports bad options the way the native one does", () => {
    for (const tool of [[nativeTrace], ["node", "--no-experimental-fetch", webTrace]]) {
        let status = 0;
        try {
            execFileSync(tool[0], [...tool.slice(1), "--scene", "9"], { stdio: "pipe" });
        } catch (failure) {
            status = failure.status;
        }
        assert.equal(status, 2, tool.join(" "));
    }
});
