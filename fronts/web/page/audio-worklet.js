// The page's speaker: plays the machine's sound as it comes from the server, 8-bit mu-law mono
// blocks decoded on the main thread into floats.  Playback starts once 60 ms are queued and the
// queue is kept under 200 ms (older sound is dropped), so the sound lags the picture by 60 to
// 200 ms and a late block does not stutter.  Counts what it has received for the page's tools.
const START_MS = 60, MOST_MS = 200;

class Speaker extends AudioWorkletProcessor {
    constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        this.received = 0;
        this.loud = 0;
        this.port.onmessage = (event) => this.take(event.data);
    }

    take(block) {
        this.queue.push(block);
        this.queued += block.length;
        this.received += block.length;
        for (let i = 0; i < block.length; ++i) if (Math.abs(block[i]) > 1 / 256) this.loud++;
        const most = sampleRate * MOST_MS / 1000;
        while (this.queued - this.offset > most && this.queue.length > 1) {
            this.queued -= this.queue.shift().length;
            this.offset = 0;
        }
        this.port.postMessage({ received: this.received, loud: this.loud });
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        if (!this.playing && this.queued - this.offset >= sampleRate * START_MS / 1000) this.playing = true;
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
            if (!this.queue.length) this.playing = false; // ran dry: wait for 60 ms again
        }
        for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
        return true;
    }
}

registerProcessor("zelvane-speaker", Speaker);
