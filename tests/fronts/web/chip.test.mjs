// The page's own FM chip: fed a song's card blocks as the server sends them, the worklet's chip
// makes, before the sample channel and the step to the page's rate, exactly the samples that
// zelvane-song2wav renders of the same writes, for a Standard MIDI File and a Creative Music File.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BIN_DIR, Learner, RUN_DIR } from "./browser.mjs";

const CHIP = process.env.ZELVANE_CHIP_WASM;
const TOOLS = process.env.ZELVANE_TOOLS_DIR;
const SECONDS = 4;

// Why the chip cannot be tested here, or false.
function noChip() {
    let size = 0;
    try { size = statSync(CHIP).size; } catch { /* not built */ }
    if (size > 0) return false;
    let why = "chip.wasm was not built";
    try { why = readFileSync(`${CHIP}.why`, "utf8").trim(); } catch { /* no reason kept */ }
    return `the page's chip is not built: ${why}`;
}

// The stereo samples of a 16-bit WAV that libsndfile wrote (its data chunk found by name).
function wavSamples(file) {
    const bytes = readFileSync(file);
    for (let at = 12; at + 8 <= bytes.length;) {
        const size = bytes.readUInt32LE(at + 4);
        if (bytes.toString("latin1", at, at + 4) === "data")
            return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + size));
        at += 8 + size + (size & 1);
    }
    throw new Error(`no data in ${file}`);
}

// The page's chip in a tab: a Sound of the page's own, fed every block at once; its tap copies the
// chip's frames as the blocks make them.
const PLAY = `async (blocks, frames) => {
    const { Sound } = await import("/audio.js");
    const sound = new Sound();
    await sound.start();
    if (sound.mode !== "chip") return { mode: sound.mode };
    const tapped = sound.tapChip(frames);
    for (const b64 of blocks) sound.take(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)).buffer);
    const samples = new Uint8Array((await tapped).buffer);
    sound.stop();
    let text = "";
    for (let i = 0; i < samples.length; i += 0x8000) text += String.fromCharCode(...samples.subarray(i, i + 0x8000));
    return { mode: "chip", samples: btoa(text) };
}`;

for (const song of ["ch.dat", "xm.dat"]) {
    test(`${song}: the page's chip makes zelvane-song2wav's samples of its card blocks`, { skip: noChip() }, async () => {
        const dir = mkdtempSync(join(tmpdir(), "zelvane-chip-"));
        const learner = await Learner.start({ query: "?nosound" });
        try {
            const stream = join(dir, "card"), wav = join(dir, "song.wav");
            execFileSync(join(BIN_DIR, "web_card_stream"), [join(RUN_DIR, song), String(SECONDS), stream]);
            execFileSync(join(TOOLS, "zelvane-song2wav"), [join(RUN_DIR, song), wav, String(SECONDS)], { stdio: "ignore" });
            const bytes = readFileSync(stream);
            const blocks = [];
            let frames = 0;
            for (let at = 0; at < bytes.length;) {
                const length = bytes.readUInt32LE(at);
                const block = bytes.subarray(at + 4, at + 4 + length);
                frames += block.readUInt16LE(1);
                blocks.push(block.toString("base64"));
                at += 4 + length;
            }
            const expected = wavSamples(wav);
            assert.ok(expected.length >= 2 * SECONDS * 49716 - 2, "song2wav wrote the seconds asked for");
            const heard = await learner.tab.eval(`(${PLAY})(${JSON.stringify(blocks)}, ${frames})`);
            assert.equal(heard.mode, "chip", "this browser runs the page's chip");
            const b = Buffer.from(heard.samples, "base64");
            const made = new Int16Array(b.buffer, b.byteOffset, b.length / 2);
            const n = Math.min(made.length, expected.length);
            assert.ok(n >= 2 * SECONDS * 49716 - 2 * 994, `${n / 2} frames compared`);
            let loud = 0, first = -1;
            for (let i = 0; i < n; ++i) {
                if (Math.abs(expected[i]) > 100) loud++;
                if (first < 0 && made[i] !== expected[i]) first = i;
            }
            assert.ok(loud > n / 4, `the song is heard in the reference (${loud} of ${n} samples)`);
            assert.equal(first, -1, first < 0 ? "" :
                `frame ${first >> 1} (${first & 1 ? "right" : "left"}) differs: ${made[first]}, not ${expected[first]}`);
        } finally {
            await learner.close();
            rmSync(dir, { recursive: true, force: true });
        }
    });
}
