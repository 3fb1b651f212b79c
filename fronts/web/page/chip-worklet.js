// The page's own sound card: the server's card blocks (the chip's writes, each with the frame
// before which it lands, and the sample channel) played on the window's FM chip, compiled to
// WebAssembly, at the chip's 49,716 Hz, then stepped to the page's rate.  Playback starts once
// the cushion is queued, as with the rendered stream.  No block is ever dropped, for the chip
// would miss its writes: a queue grown past the most the cushion keeps is played through unheard,
// quickly, down to it.  While it waits for blocks with every key up the chip rings on by itself
// (the last notes' release); with a key down it waits where it is.
import { Cushion } from "./cushion.js";
import { MU_LAW } from "./mu-law.js";
import { FROM_SERVER } from "./protocol.js";

const CHIP_RATE = 49716;
const HEADER = 5, WRITE = 5;
const MOST_UNHEARD = 4096; // frames played through unheard in one go

// A card block: { frames, writes: DataView of the writes, count, samples: Uint8Array or null }.
function parseBlock(buffer) {
    const view = new DataView(buffer);
    if (view.byteLength < HEADER || view.getUint8(0) !== FROM_SERVER.CARD) return null;
    const frames = view.getUint16(1, true), count = view.getUint16(3, true);
    const samplesAt = HEADER + WRITE * count;
    const samplesLength = view.byteLength - samplesAt;
    if (frames === 0 || frames % 2 || (samplesLength !== 0 && samplesLength !== frames / 2)) return null;
    for (let i = 0; i < count; ++i) if (view.getUint16(HEADER + WRITE * i, true) >= frames) return null;
    return { frames, count, view, samples: samplesLength ? new Uint8Array(buffer, samplesAt) : null, done: 0 };
}

class ChipSpeaker extends AudioWorkletProcessor {
    constructor(options) {
        super();
        this.chip = new WebAssembly.Instance(options.processorOptions.module, {}).exports;
        this.chip._initialize();
        this.chip.chip_reset();
        this.mostFrames = this.chip.chip_most_frames();
        this.blocks = [];
        this.queued = 0;   // chip frames in the blocks not yet played
        this.at = 0;       // chip frames made so far: the chip's own clock
        this.left = new Float32Array(2 * this.mostFrames); // made, not yet stepped to the page's rate
        this.right = new Float32Array(2 * this.mostFrames);
        this.made = 0;
        this.phase = 0;    // the next output frame's place between two of the chip's
        this.playing = false;
        this.cushion = new Cushion();
        this.received = 0; // chip frames received
        this.loud = 0;     // output frames heard loud
        this.dry = 0;      // times playback ran out of sound
        this.silent = 0;   // chip frames made waiting for blocks since it first ran dry, until it played again
        this.bad = 0;      // messages that were not card blocks
        this.tap = null;   // a test's copy of the chip's own samples: { want, got, samples }
        this.port.onmessage = (event) => {
            if (event.data instanceof ArrayBuffer) this.take(event.data);
            else if (event.data && event.data.tap) this.tap = { want: event.data.tap, got: 0, samples: new Int16Array(2 * event.data.tap) };
        };
    }

    take(buffer) {
        const block = parseBlock(buffer);
        if (!block) {
            this.bad++;
            return;
        }
        this.blocks.push(block);
        this.queued += block.frames;
        this.received += block.frames;
        this.cushion.arrived(currentTime, block.frames / CHIP_RATE);
        this.port.postMessage({ seconds: this.received / CHIP_RATE, loud: this.loud / sampleRate, dry: this.dry,
            silentMs: Math.round(this.silent * 1000 / CHIP_RATE), cushion: Math.round(this.cushion.start() * 1000),
            bad: this.bad });
    }

    // The chip's next n frames: the writes queued land in their turn.
    render(n) {
        const at = this.chip.chip_render(this.at, n);
        this.at += n;
        return new Int16Array(this.chip.memory.buffer, at, 2 * n);
    }

    keep(left, right) {
        this.left[this.made] = left / 32768;
        this.right[this.made] = right / 32768;
        this.made++;
    }

    // Up to n frames of the first block; heard: kept for the output, or played through unheard.
    playBlock(n, heard) {
        const block = this.blocks[0];
        if (block.done === 0)
            for (let i = 0; i < block.count; ++i) {
                const w = HEADER + WRITE * i;
                this.chip.chip_write(this.at + block.view.getUint16(w, true), block.view.getUint16(w + 2, true),
                    block.view.getUint8(w + 4));
            }
        n = Math.min(n, block.frames - block.done, this.mostFrames);
        const frames = this.render(n);
        if (this.tap) this.record(frames);
        if (heard)
            for (let f = 0; f < n; ++f) {
                const s = block.samples ? MU_LAW[block.samples[(block.done + f) >> 1]] : 0;
                this.keep(Math.max(-32768, Math.min(32767, frames[2 * f] + s)),
                    Math.max(-32768, Math.min(32767, frames[2 * f + 1] + s)));
            }
        block.done += n;
        this.queued -= n;
        if (block.done === block.frames) this.blocks.shift();
    }

    record(frames) {
        const tap = this.tap;
        const n = Math.min(frames.length / 2, tap.want - tap.got);
        tap.samples.set(frames.subarray(0, 2 * n), 2 * tap.got);
        tap.got += n;
        if (tap.got === tap.want) {
            this.port.postMessage({ tap: tap.samples }, [tap.samples.buffer]);
            this.tap = null;
        }
    }

    // Waiting for blocks: the release of the last notes rings on; a key held waits in silence.
    wait(n) {
        n = Math.min(n, this.mostFrames);
        if (this.dry > 0) this.silent += n; // a gap in the sound, though a last note may ring through it
        if (this.chip.chip_keys_down()) {
            for (let f = 0; f < n; ++f) this.keep(0, 0);
            return;
        }
        const frames = this.render(n);
        for (let f = 0; f < n; ++f) this.keep(frames[2 * f], frames[2 * f + 1]);
    }

    process(inputs, outputs) {
        const out = outputs[0];
        const step = CHIP_RATE / sampleRate;
        const most = Math.floor(this.cushion.most() * CHIP_RATE);
        for (let unheard = 0; this.queued > most && unheard < MOST_UNHEARD;) {
            const before = this.queued;
            this.playBlock(Math.min(this.queued - most, MOST_UNHEARD - unheard), false);
            unheard += before - this.queued;
        }
        if (!this.playing && this.queued >= CHIP_RATE * this.cushion.start()) this.playing = true;
        const length = out[0].length;
        const needed = Math.floor(this.phase + length * step) + 2;
        while (this.made < needed) {
            if (this.playing && !this.blocks.length) {
                this.playing = false; // ran dry: wait for the cushion again
                this.dry++;
            }
            if (this.playing) this.playBlock(needed - this.made, true);
            else this.wait(needed - this.made);
        }
        for (let i = 0; i < length; ++i) {
            const p = this.phase + i * step, k = Math.floor(p), t = p - k;
            const l = this.left[k] + (this.left[k + 1] - this.left[k]) * t;
            const r = this.right[k] + (this.right[k + 1] - this.right[k]) * t;
            out[0][i] = l;
            if (out.length > 1) out[1][i] = r;
            if (Math.abs(l) > 1 / 256 || Math.abs(r) > 1 / 256) this.loud++;
        }
        const used = Math.floor(this.phase + length * step);
        this.phase += length * step - used;
        this.left.copyWithin(0, used, this.made);
        this.right.copyWithin(0, used, this.made);
        this.made -= used;
        return true;
    }
}

registerProcessor("zelvane-chip", ChipSpeaker);
