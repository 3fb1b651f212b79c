// The page's speaker: plays the machine's sound as it comes from the server, 8-bit mu-law mono
// blocks decoded on the main thread into floats.  Playback starts once the cushion is queued
// (60 ms on a good link, up to a second where blocks come late) and the queue is kept under
// twice that (older sound is dropped), so the sound lags the picture by about the cushion and a
// late block does not stutter.  Counts what it has received, how often it ran dry and how long
// it was silent for want of sound.
import { Cushion } from "./cushion.js";

class Speaker extends AudioWorkletProcessor {
    constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        this.received = 0;
        this.loud = 0;
        this.dry = 0; // times playback ran out of sound
        this.silent = 0; // frames played as silence since it first ran dry, until it played again
        this.cushion = new Cushion();
        this.port.onmessage = (event) => this.take(event.data);
    }

    take(block) {
        this.queue.push(block);
        this.queued += block.length;
        this.received += block.length;
        for (let i = 0; i < block.length; ++i) if (Math.abs(block[i]) > 1 / 256) this.loud++;
        this.cushion.arrived(currentTime, block.length / sampleRate);
        const most = sampleRate * this.cushion.most();
        while (this.queued - this.offset > most && this.queue.length > 1) {
            this.queued -= this.queue.shift().length;
            this.offset = 0;
        }
        this.port.postMessage({ received: this.received, loud: this.loud, dry: this.dry,
            silentMs: Math.round(this.silent * 1000 / sampleRate), cushion: Math.round(this.cushion.start() * 1000) });
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        if (!this.playing && this.queued - this.offset >= sampleRate * this.cushion.start()) this.playing = true;
        let i = 0;
        while (this.playing && i < out.length && this.queue.length) {
            const block = this.queue[0];
            const n = Math.min(out.length - i, block.length - this.offset);
            out.set(block.subarray(this.offset, this.offset + n), i);
            i += n;
            this.offset += n;
            if (this.offset === block.length) {
                this.queued -= block.length;
                this.queue.shift();
                this.offset = 0;
            }
        }
        if (i < out.length) {
            out.fill(0, i);
            if (this.dry > 0 || this.playing) this.silent += out.length - i;
            if (!this.queue.length && this.playing) {
                this.playing = false; // ran dry: wait for the cushion again
                this.dry++;
            }
        }
        for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
        return true;
    }
}

registerProcessor("zelvane-speaker", Speaker);
