// The machine's screen in the page: colour indices and the colours they show as, kept from the
// server's frames, turned into the canvas's pixels with the machine's pointer drawn over them
// as the mouse driver draws it (screen mask ANDed, cursor mask XORed, on the colour index).

import { FROM_SERVER } from "./protocol.js";

const COLOURS = 1, POINTER = 2;

export class Screen {
    constructor(canvas) {
        this.canvas = canvas;
        this.context = canvas.getContext("2d", { alpha: false });
        this.width = 0;
        this.height = 0;
        this.indices = new Uint8Array(0);
        this.colours = new Uint32Array(256); // as ImageData's bytes: red first
        this.pointer = { shown: false, left: 0, top: 0, screen: new Uint16Array(16), cursor: new Uint16Array(16) };
        this.image = null;   // the picture without the pointer
        this.pixels = null;  // its pixels as 32-bit words
        this.dirtyRows = [0, -1];
        this.frames = 0;
    }

    // Takes a frame; returns false when the bytes are not one.
    apply(buffer) {
        const view = new DataView(buffer);
        if (view.byteLength < 8 || view.getUint8(0) !== FROM_SERVER.FRAME) return false;
        let at = 1;
        const width = view.getUint16(at, true), height = view.getUint16(at + 2, true), flags = view.getUint8(at + 4);
        at += 5;
        if (width !== this.width || height !== this.height) this.resize(width, height);
        if (flags & COLOURS) {
            for (let i = 0; i < 256; ++i, at += 3)
                this.colours[i] =
                    0xFF000000 | view.getUint8(at + 2) << 16 | view.getUint8(at + 1) << 8 | view.getUint8(at);
            this.markRows(0, height - 1);
        }
        if (flags & POINTER) {
            const p = this.pointer;
            p.shown = view.getUint8(at) !== 0;
            p.left = view.getInt16(at + 1, true);
            p.top = view.getInt16(at + 3, true);
            at += 5;
            for (let i = 0; i < 16; ++i, at += 2) p.screen[i] = view.getUint16(at, true);
            for (let i = 0; i < 16; ++i, at += 2) p.cursor[i] = view.getUint16(at, true);
        }
        const spans = view.getUint16(at, true);
        at += 2;
        const bytes = new Uint8Array(buffer);
        for (let s = 0; s < spans; ++s) {
            const y = view.getUint16(at, true), x = view.getUint16(at + 2, true), n = view.getUint16(at + 4, true);
            at += 6;
            if (y >= height || x + n > width || at + n > bytes.length) return false;
            this.indices.set(bytes.subarray(at, at + n), y * width + x);
            at += n;
            this.markRows(y, y);
        }
        this.frames++;
        return true;
    }

    resize(width, height) {
        this.width = width;
        this.height = height;
        this.canvas.width = width;
        this.canvas.height = height;
        this.indices = new Uint8Array(width * height);
        this.image = this.context.createImageData(width, height);
        this.pixels = new Uint32Array(this.image.data.buffer);
        this.markRows(0, height - 1);
    }

    markRows(first, last) {
        const [a, b] = this.dirtyRows;
        this.dirtyRows = b < a ? [first, last] : [Math.min(a, first), Math.max(b, last)];
    }

    // Draws what changed, then the pointer over it.
    draw() {
        if (!this.image) return;
        const [first, last] = this.dirtyRows;
        const w = this.width;
        for (let p = first * w, end = (last + 1) * w; p < end; ++p) this.pixels[p] = this.colours[this.indices[p]];
        this.dirtyRows = [0, -1];
        this.context.putImageData(this.image, 0, 0);
        this.drawPointer();
    }

    drawPointer() {
        const p = this.pointer;
        if (!p.shown) return;
        const all = this.width === 320 ? 0xFF : 0x0F;
        const x0 = Math.max(p.left, 0), y0 = Math.max(p.top, 0);
        const x1 = Math.min(p.left + 16, this.width), y1 = Math.min(p.top + 16, this.height);
        if (x1 <= x0 || y1 <= y0) return;
        const patch = this.context.createImageData(x1 - x0, y1 - y0);
        const out = new Uint32Array(patch.data.buffer);
        for (let y = y0; y < y1; ++y) {
            const row = y - p.top;
            for (let x = x0; x < x1; ++x) {
                const bit = 0x8000 >> (x - p.left);
                let index = this.indices[y * this.width + x];
                if (!(p.screen[row] & bit)) index = 0;
                if (p.cursor[row] & bit) index ^= all;
                out[(y - y0) * (x1 - x0) + (x - x0)] = this.colours[index];
            }
        }
        this.context.putImageData(patch, x0, y0);
    }

    // The picture at its native size without the pointer, as a PNG.
    screenshot() {
        const canvas = document.createElement("canvas");
        canvas.width = this.width;
        canvas.height = this.height;
        if (this.image) {
            for (let p = 0; p < this.indices.length; ++p) this.pixels[p] = this.colours[this.indices[p]];
            canvas.getContext("2d").putImageData(this.image, 0, 0);
            this.markRows(0, this.height - 1);
        }
        return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    }
}
