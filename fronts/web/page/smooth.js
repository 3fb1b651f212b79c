// The picture at a size that is no whole multiple of the screen (a phone, a small window):
// every pixel of the page is the average of the screen's pixels under it, weighted by how much
// of it each covers, so a one-pixel stroke stays (lighter) instead of vanishing with a row.

// For each of `to` places along an axis, the source places under it and their shares (summing
// to 1): the place covers [i * from / to, (i + 1) * from / to) of the source.
export function areaWeights(from, to) {
    const weights = [];
    const step = from / to;
    for (let i = 0; i < to; ++i) {
        const a = i * step, b = (i + 1) * step;
        const taps = [];
        for (let s = Math.floor(a); s < b && s < from; ++s) {
            const share = (Math.min(b, s + 1) - Math.max(a, s)) / step;
            if (share > 1e-9) taps.push([s, share]);
        }
        weights.push(taps);
    }
    return weights;
}

// The shares of areaWeights in flat arrays, for the hot loops: place i takes `count[i]` sources
// from `first[i]` on, with shares `share[i * most ...]`.
function flatWeights(from, to) {
    const weights = areaWeights(from, to);
    const most = Math.max(...weights.map((taps) => taps.length));
    const first = new Int32Array(to), count = new Int32Array(to), share = new Float32Array(to * most);
    weights.forEach((taps, i) => {
        first[i] = taps[0][0];
        count[i] = taps.length;
        taps.forEach(([, w], k) => { share[i * most + k] = w; });
    });
    return { first, count, share, most };
}

// Resamples RGBA bytes (width x height) to (toWidth x toHeight) by area averaging: the source
// rows' horizontal pass is kept, so that a change of a few rows is worked again alone.
export class AreaScaler {
    constructor(width, height, toWidth, toHeight) {
        this.width = width;
        this.height = height;
        this.toWidth = toWidth;
        this.toHeight = toHeight;
        this.across = flatWeights(width, toWidth);
        this.down = flatWeights(height, toHeight);
        // the source rows' horizontal pass, three channels a place
        this.rows = new Float32Array(height * toWidth * 3);
    }

    // The horizontal pass of source rows first..last.
    spread(source, first, last) {
        const { width, toWidth, rows } = this;
        const { first: from, count, share, most } = this.across;
        for (let y = first; y <= last; ++y) {
            const line = y * width * 4;
            let at = y * toWidth * 3;
            for (let x = 0; x < toWidth; ++x, at += 3) {
                let r = 0, g = 0, b = 0;
                let p = line + from[x] * 4;
                for (let k = 0, w = x * most; k < count[x]; ++k, ++w, p += 4) {
                    const f = share[w];
                    r += source[p] * f;
                    g += source[p + 1] * f;
                    b += source[p + 2] * f;
                }
                rows[at] = r;
                rows[at + 1] = g;
                rows[at + 2] = b;
            }
        }
    }

    // The vertical pass into result rows first..last.
    gather(out, first, last) {
        const { toWidth, rows } = this;
        const { first: from, count, share, most } = this.down;
        const stride = toWidth * 3;
        for (let y = first; y <= last; ++y) {
            let at = y * toWidth * 4;
            const top = from[y] * stride, n = count[y], w0 = y * most;
            for (let x = 0, q = 0; x < toWidth; ++x, at += 4, q += 3) {
                let r = 0, g = 0, b = 0;
                for (let k = 0, p = top + q; k < n; ++k, p += stride) {
                    const f = share[w0 + k];
                    r += rows[p] * f;
                    g += rows[p + 1] * f;
                    b += rows[p + 2] * f;
                }
                out[at] = r; // a clamped array rounds to the nearest byte
                out[at + 1] = g;
                out[at + 2] = b;
                out[at + 3] = 255;
            }
        }
    }

    // The result rows that source rows first..last reach.
    reach(first, last) {
        const step = this.toHeight / this.height;
        return [Math.max(0, Math.floor(first * step)), Math.min(this.toHeight - 1, Math.ceil((last + 1) * step) - 1)];
    }

    // The whole picture at once.
    scale(source) {
        const out = new Uint8ClampedArray(this.toWidth * this.toHeight * 4);
        this.spread(source, 0, this.height - 1);
        this.gather(out, 0, this.toHeight - 1);
        return out;
    }
}

// A canvas over the picture's place that shows it filtered, drawn from the machine's own canvas
// (pointer included) after each of its frames; only the rows that changed are worked again.
export class SmoothView {
    constructor(source, canvas) {
        this.source = source;
        this.canvas = canvas;
        this.context = canvas.getContext("2d", { alpha: false });
        this.scaler = null;
        this.last = null; // the source's pixels as last drawn
    }

    // Shown at rect (CSS pixels) with w x h device pixels; or hidden when sharp is enough.
    place(rect, deviceWidth, deviceHeight, shown) {
        const style = this.canvas.style;
        style.display = shown ? "block" : "none";
        this.shown = shown;
        if (!shown) {
            this.scaler = null;
            return;
        }
        style.left = `${rect.x}px`;
        style.top = `${rect.y}px`;
        style.width = `${rect.w}px`;
        style.height = `${rect.h}px`;
        if (this.canvas.width !== deviceWidth || this.canvas.height !== deviceHeight) {
            this.canvas.width = deviceWidth;
            this.canvas.height = deviceHeight;
        }
        this.scaler = null; // made again at the next draw, for the new size
        this.draw();
    }

    draw() {
        if (!this.shown) return;
        const { width, height } = this.source;
        if (!width || !height) return;
        const pixels = this.source.getContext("2d").getImageData(0, 0, width, height).data;
        const s = this.scaler;
        if (!s || s.width !== width || s.height !== height || s.toWidth !== this.canvas.width ||
            s.toHeight !== this.canvas.height) {
            this.scaler = new AreaScaler(width, height, this.canvas.width, this.canvas.height);
            this.image = this.context.createImageData(this.canvas.width, this.canvas.height);
            this.last = null;
        }
        const [first, last] = this.changedRows(pixels, width, height);
        if (last < first) return;
        this.scaler.spread(pixels, first, last);
        const [top, bottom] = this.scaler.reach(first, last);
        this.scaler.gather(this.image.data, top, bottom);
        this.context.putImageData(this.image, 0, 0, 0, top, this.canvas.width, bottom - top + 1);
    }

    changedRows(pixels, width, height) {
        const words = new Uint32Array(pixels.buffer, pixels.byteOffset, width * height);
        if (!this.last || this.last.length !== words.length) {
            this.last = words.slice();
            return [0, height - 1];
        }
        let first = height, last = -1;
        for (let y = 0; y < height; ++y) {
            const row = y * width;
            for (let x = 0; x < width; ++x) {
                if (words[row + x] !== this.last[row + x]) {
                    if (first === height) first = y;
                    last = y;
                    break;
                }
            }
        }
        if (last >= first) this.last.set(words.subarray(first * width, (last + 1) * width), first * width);
        return [first, last];
    }
}
