// The page's chip worklet in node, on the chip.wasm the page is served: a queue grown past the most
// the cushion keeps is played through unheard and the chip still sees every frame; starved with
// a key held it waits where it is, so that the next block carries on exactly; starved with every
// key up the last note's release rings on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const CHIP = process.env.ZELVANE_CHIP_WASM;
const CHIP_RATE = 49716, RATE = 48000, QUANTUM = 128;
let built = false;
try { built = statSync(CHIP).size > 0; } catch { /* not built */ }
const skip = built ? false : "the page's chip is not built (see chip.wasm.why beside it)";

// The worklet's scope as the browser gives it, then the page's own modules as the server has them
// (protocol.js is written by the build).
const posted = [];
let Speaker = null;
async function speaker() {
    if (!Speaker) {
        globalThis.AudioWorkletProcessor = class { constructor() { this.port = { postMessage: (m) => posted.push(m) }; } };
        globalThis.registerProcessor = (name, processor) => { Speaker = processor; };
        globalThis.currentTime = 0;
        globalThis.sampleRate = RATE;
        const dir = mkdtempSync(join(tmpdir(), "zelvane-worklet-"));
        const page = new URL("../../../fronts/web/page/", import.meta.url).pathname;
        for (const name of ["chip-worklet.js", "cushion.js", "mu-law.js"]) copyFileSync(join(page, name), join(dir, name));
        copyFileSync(join(process.env.ZELVANE_PAGE_BUILD_DIR, "protocol.js"), join(dir, "protocol.js"));
        // the page's .js are modules: Debian 12's Node takes a .js outside a module package for CommonJS
        writeFileSync(join(dir, "package.json"), '{"type": "module"}\n');
        try {
            await import(join(dir, "chip-worklet.js"));
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
    }
    const module = new WebAssembly.Module(readFileSync(CHIP));
    return { s: new Speaker({ processorOptions: { module } }), module };
}

// A card block of `frames` with writes [offset, register, value].
function block(frames, writes = []) {
    const b = new DataView(new ArrayBuffer(5 + 5 * writes.length));
    b.setUint8(0, 0x43);
    b.setUint16(1, frames, true);
    b.setUint16(3, writes.length, true);
    writes.forEach(([offset, reg, value], i) => {
        b.setUint16(5 + 5 * i, offset, true);
        b.setUint16(7 + 5 * i, reg, true);
        b.setUint8(9 + 5 * i, value);
    });
    return b.buffer;
}

// A sine on voice 0 keyed on at `at`, with a slow release.
const NOTE_ON = (at) => [[at, 0x20, 0x21], [at, 0x40, 0x3F], [at, 0x60, 0xF0], [at, 0x80, 0x0F], [at, 0x23, 0x21],
    [at, 0x43, 0x00], [at, 0x63, 0xF0], [at, 0x83, 0x04], [at, 0xA0, 0x41], [at, 0xB0, 0x32]];
const NOTE_OFF = (at) => [[at, 0xB0, 0x12]];

// What the chip makes of the blocks played one after another without a gap.
function reference(module, blocks) {
    const chip = new WebAssembly.Instance(module, {}).exports;
    chip._initialize();
    chip.chip_reset();
    const out = [];
    let at = 0;
    for (const b of blocks) {
        const v = new DataView(b);
        const frames = v.getUint16(1, true);
        for (let i = 0; i < v.getUint16(3, true); ++i)
            chip.chip_write(at + v.getUint16(5 + 5 * i, true), v.getUint16(7 + 5 * i, true), v.getUint8(9 + 5 * i));
        out.push(...new Int16Array(chip.memory.buffer, chip.chip_render(at, frames), 2 * frames));
        at += frames;
    }
    return Int16Array.from(out);
}

function run(s, quanta) {
    const out = [new Float32Array(QUANTUM), new Float32Array(QUANTUM)];
    let loud = 0;
    for (let q = 0; q < quanta; ++q) {
        s.process([], [out]);
        globalThis.currentTime += QUANTUM / RATE;
        for (const v of out[0]) if (Math.abs(v) > 1 / 256) loud++;
    }
    return loud;
}

function tap(s, frames) {
    posted.length = 0;
    s.port.onmessage({ data: { tap: frames } });
    return () => posted.find((m) => m.tap)?.tap;
}

test("a queue past the most the cushion keeps is played through unheard, every frame through the chip", { skip }, async () => {
    const { s, module } = await speaker();
    const blocks = [block(994, NOTE_ON(0))];
    for (let i = 1; i < 150; ++i) blocks.push(block(994, i === 100 ? NOTE_OFF(10) : []));
    const tapped = tap(s, 150 * 994);
    for (const b of blocks) s.port.onmessage({ data: b.slice(0) });
    run(s, 200); // half a second: three seconds of blocks
    assert.ok(s.queued <= Math.ceil(s.cushion.most() * CHIP_RATE), `${s.queued} frames still queued`);
    run(s, 400);
    assert.deepEqual(tapped(), reference(module, blocks));
});

test("starved with a key held the chip waits, and the next block carries on where it was", { skip }, async () => {
    const { s, module } = await speaker();
    const first = [block(994, NOTE_ON(0)), block(994), block(994), block(994), block(994)];
    const tapped = tap(s, 35 * 994);
    for (const b of first) s.port.onmessage({ data: b.slice(0) });
    run(s, 60); // the blocks played out, the chip then waits a while with its key down
    const heardWhileStarved = run(s, 40);
    assert.equal(heardWhileStarved, 0, "silence while the blocks are late");
    // the late blocks come, enough of them for the cushion the lateness has grown
    const rest = [block(994), block(994, NOTE_OFF(500))];
    while (rest.length < 30) rest.push(block(994));
    for (const b of rest) s.port.onmessage({ data: b.slice(0) });
    run(s, 400);
    assert.deepEqual(tapped(), reference(module, [...first, ...rest]));
    assert.ok(s.dry >= 1, "it ran dry once");
});

test("starved with every key up the release of the last note rings on", { skip }, async () => {
    const { s } = await speaker();
    const blocks = [block(994, NOTE_ON(0)), block(994), block(994), block(994, NOTE_OFF(900))];
    for (const b of blocks) s.port.onmessage({ data: b.slice(0) });
    run(s, 50); // played out
    assert.ok(run(s, 40) > 30 * QUANTUM, "the tail is heard while no block comes");
});
