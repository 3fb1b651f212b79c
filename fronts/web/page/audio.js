// The machine's sound in the page: the server's blocks (8-bit mu-law, mono, at the rate each
// block names) decoded and handed to the speaker worklet, or scheduled as AudioBuffers where the
// browser gives no worklet.  Browsers let a page make sound only
// after a click on it, so the first click starts it.
import { Cushion } from "./cushion.js";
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


// Where the browser gives no AudioWorklet (a page over plain http:// from another host is not a
// secure context), the blocks are played as AudioBuffers scheduled one after another.
class BufferSpeaker {
    constructor(context, rate) {
        this.context = context;
        this.rate = rate;
        this.next = 0; // when the next block starts, in the context's time
        this.cushion = new Cushion(); // as the worklet's
        this.stats = { received: 0, loud: 0, dry: 0, silentMs: 0, fallback: true };
    }

    take(block) {
        this.stats.received += block.length;
        for (let i = 0; i < block.length; ++i) if (Math.abs(block[i]) > 1 / 256) this.stats.loud++;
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

export class Sound {
    constructor() {
        this.context = null;
        this.node = null;
        this.speaker = null;
        this.rate = 0;
        this.stats = { received: 0, loud: 0 };
    }

    get running() { return this.node !== null || this.speaker !== null; }

    // Whether this browser gives the page any sound at all.
    static available() { return typeof AudioContext !== "undefined"; }

    async start(rate) {
        if (this.context) return;
        if (!Sound.available()) throw new Error("no Web Audio");
        this.rate = rate;
        this.context = new AudioContext({ sampleRate: rate, latencyHint: "interactive" });
        if (this.context.audioWorklet) {
            await this.context.audioWorklet.addModule("audio-worklet.js");
            this.node = new AudioWorkletNode(this.context, "zelvane-speaker", { outputChannelCount: [2] });
            this.node.port.onmessage = (event) => { this.stats = event.data; };
            this.node.connect(this.context.destination);
        } else {
            this.speaker = new BufferSpeaker(this.context, rate);
            this.stats = this.speaker.stats;
        }
        await this.context.resume();
    }

    stop() {
        if (this.context) this.context.close();
        this.context = null;
        this.node = null;
        this.speaker = null;
    }

    // Takes a sound message; false when the bytes are not one.
    take(buffer) {
        const view = new DataView(buffer);
        if (view.byteLength < 5 || view.getUint8(0) !== FROM_SERVER.SOUND) return false;
        const rate = view.getUint32(1, true);
        if (!this.running || rate !== this.rate) return true; // not playing (yet): nothing to do
        const bytes = new Uint8Array(buffer, 5);
        const block = new Float32Array(bytes.length);
        for (let i = 0; i < bytes.length; ++i) block[i] = DECODE[bytes[i]];
        if (this.speaker) this.speaker.take(block);
        else this.node.port.postMessage(block, [block.buffer]);
        return true;
    }
}
