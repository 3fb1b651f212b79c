// The machine's sound in the page: the server's blocks (8-bit mu-law, mono, at the rate each
// block names) decoded and handed to the speaker worklet.  Browsers let a page make sound only
// after a click on it, so the first click starts it.
import { FROM_SERVER } from "./protocol.js";

function muLawTable() {
    const table = new Float32Array(256);
    for (let i = 0; i < 256; ++i) {
        const u = ~i & 0xFF;
        const exponent = (u >> 4) & 7, mantissa = u & 15;
        const magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
        table[i] = (u & 0x80 ? -magnitude : magnitude) / 32768;
    }
    return table;
}
const DECODE = muLawTable();

export class Sound {
    constructor() {
        this.context = null;
        this.node = null;
        this.rate = 0;
        this.stats = { received: 0, loud: 0 };
    }

    get running() { return this.node !== null; }

    async start(rate) {
        if (this.context) return;
        this.rate = rate;
        this.context = new AudioContext({ sampleRate: rate, latencyHint: "interactive" });
        await this.context.audioWorklet.addModule("audio-worklet.js");
        this.node = new AudioWorkletNode(this.context, "zelvane-speaker", { outputChannelCount: [2] });
        this.node.port.onmessage = (event) => { this.stats = event.data; };
        this.node.connect(this.context.destination);
        await this.context.resume();
    }

    stop() {
        if (this.context) this.context.close();
        this.context = null;
        this.node = null;
    }

    // Takes a sound message; false when the bytes are not one.
    take(buffer) {
        const view = new DataView(buffer);
        if (view.byteLength < 5 || view.getUint8(0) !== FROM_SERVER.SOUND) return false;
        const rate = view.getUint32(1, true);
        if (!this.node || rate !== this.rate) return true; // not playing (yet): nothing to do
        const bytes = new Uint8Array(buffer, 5);
        const block = new Float32Array(bytes.length);
        for (let i = 0; i < bytes.length; ++i) block[i] = DECODE[bytes[i]];
        this.node.port.postMessage(block, [block.buffer]);
        return true;
    }
}
