// The machine's sound in the page.  Where the browser gives WebAssembly and an AudioWorklet, the
// page runs the FM chip itself (chip-worklet.js) on the card's writes that the server hands on;
// elsewhere the server's rendering (8-bit mu-law, mono, at the rate each block names) is decoded
// and handed to the speaker worklet, or scheduled as AudioBuffers where there is no worklet.
// Browsers let a page make sound only after a click on it, so the first click starts it.
import { Cushion } from "./cushion.js";
import { MU_LAW } from "./mu-law.js";
import { FROM_SERVER, SOUND_SWITCH } from "./protocol.js";

const DECODE = Float32Array.from(MU_LAW, (v) => v / 32768);
const RENDERED_RATE = 24858; // the server's rendering: half the FM chip's rate

// Where the browser gives no AudioWorklet (a page over plain http:// from another host is not a
// secure context), the blocks are played as AudioBuffers scheduled one after another.
class BufferSpeaker {
    constructor(context, rate) {
        this.context = context;
        this.rate = rate;
        this.next = 0; // when the next block starts, in the context's time
        this.cushion = new Cushion(); // as the worklet's
        this.stats = { seconds: 0, loud: 0, dry: 0, silentMs: 0, mode: "fallback" };
    }

    take(block) {
        this.stats.seconds += block.length / this.rate;
        let loud = 0;
        for (let i = 0; i < block.length; ++i) if (Math.abs(block[i]) > 1 / 256) loud++;
        this.stats.loud += loud / this.rate;
        const now = this.context.currentTime;
        this.cushion.arrived(now, block.length / this.rate);
        if (this.next < now) { // ran dry: wait for the cushion again
            const resumes = now + this.cushion.start();
            if (this.next > 0) {
                this.stats.dry++;
                this.stats.silentMs += Math.round((resumes - this.next) * 1000);
            }
            this.next = resumes;
        }
        if (this.next - now > this.cushion.most()) return; // too far behind: this block is dropped
        const buffer = this.context.createBuffer(1, block.length, this.rate);
        buffer.copyToChannel(block, 0);
        const source = this.context.createBufferSource();
        source.buffer = buffer;
        source.connect(this.context.destination);
        source.start(this.next);
        this.next += block.length / this.rate;
    }
}

// The page's chip, compiled once: null where this browser cannot run it or the server has none.
let chipModule;
async function loadChip() {
    if (chipModule !== undefined) return chipModule;
    chipModule = null;
    if (typeof WebAssembly !== "object" || typeof AudioWorkletNode !== "function") return null;
    try {
        const answer = await fetch("chip.wasm");
        if (answer.ok) chipModule = await WebAssembly.compile(await answer.arrayBuffer());
    } catch {
        chipModule = null;
    }
    return chipModule;
}

export class Sound {
    constructor() {
        this.context = null;
        this.node = null;
        this.speaker = null;
        this.mode = null; // "chip", "rendered" (the speaker worklet) or "fallback" (AudioBuffers)
        this.stats = { seconds: 0, loud: 0 };
        this.taps = [];
    }

    get running() { return this.node !== null || this.speaker !== null; }
    // What the page tells the server with its sound switch.
    get switch() {
        return !this.running ? SOUND_SWITCH.OFF : this.mode === "chip" ? SOUND_SWITCH.CHIP : SOUND_SWITCH.RENDERED;
    }

    // Whether this browser gives the page any sound at all.
    static available() { return typeof AudioContext !== "undefined"; }

    // chip: false keeps to the server's rendering even where the page could run the chip.
    async start({ chip = true } = {}) {
        if (this.context) return;
        if (!Sound.available()) throw new Error("no Web Audio");
        const module = chip ? await loadChip() : null;
        if (module && await this.#startChip(module)) return;
        this.context = new AudioContext({ sampleRate: RENDERED_RATE, latencyHint: "interactive" });
        if (this.context.audioWorklet) {
            await this.context.audioWorklet.addModule("audio-worklet.js");
            this.node = new AudioWorkletNode(this.context, "zelvane-speaker", { outputChannelCount: [2] });
            this.node.port.onmessage = (event) => { this.stats = { ...event.data, mode: "rendered" }; };
            this.node.connect(this.context.destination);
            this.mode = "rendered";
        } else {
            this.speaker = new BufferSpeaker(this.context, RENDERED_RATE);
            this.stats = this.speaker.stats;
            this.mode = "fallback";
        }
        await this.context.resume();
    }

    // The chip in the worklet, at the page's own rate; false (and nothing left open) when it fails.
    async #startChip(module) {
        const context = new AudioContext({ latencyHint: "interactive" });
        try {
            await context.audioWorklet.addModule("chip-worklet.js");
            const node = new AudioWorkletNode(context, "zelvane-chip",
                { outputChannelCount: [2], processorOptions: { module } });
            node.port.onmessage = (event) => {
                if (event.data.tap) this.taps.shift()?.(event.data.tap);
                else this.stats = { ...event.data, mode: "chip" };
            };
            node.onprocessorerror = () => { this.stats = { ...this.stats, failed: true }; };
            node.connect(context.destination);
            await context.resume();
            this.context = context;
            this.node = node;
            this.mode = "chip";
            this.stats = { seconds: 0, loud: 0, mode: "chip" };
            return true;
        } catch {
            context.close();
            return false;
        }
    }

    stop() {
        if (this.context) this.context.close();
        this.context = null;
        this.node = null;
        this.speaker = null;
        this.mode = null;
    }

    // The chip's own next `frames` stereo frames as the blocks make them, before the sample channel
    // is mixed in and before they are stepped to the page's rate (for the tests).
    tapChip(frames) {
        if (this.mode !== "chip") return Promise.reject(new Error("the page does not run the chip"));
        const taken = new Promise((resolve) => this.taps.push(resolve));
        this.node.port.postMessage({ tap: frames });
        return taken;
    }

    // Takes a sound message (the server's rendering, or a card block); false when the bytes are not one.
    take(buffer) {
        const view = new DataView(buffer);
        if (view.byteLength < 1) return false;
        const type = view.getUint8(0);
        if (type === FROM_SERVER.CARD) {
            if (this.mode === "chip") this.node.port.postMessage(buffer, [buffer]);
            return true;
        }
        if (view.byteLength < 5 || type !== FROM_SERVER.SOUND) return false;
        const rate = view.getUint32(1, true);
        if (!this.running || this.mode === "chip" || rate !== RENDERED_RATE) return true; // not for what plays now
        const bytes = new Uint8Array(buffer, 5);
        const block = new Float32Array(bytes.length);
        for (let i = 0; i < bytes.length; ++i) block[i] = DECODE[bytes[i]];
        if (this.speaker) this.speaker.take(block);
        else this.node.port.postMessage(block, [block.buffer]);
        return true;
    }
}
