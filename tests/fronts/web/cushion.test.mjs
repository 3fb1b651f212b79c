// The page's sound cushion: 60 ms on a good link, grown to cover blocks that come late (up to a
// second), and shrunk back once they come on time again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

// The page's file is a module only by the page's word (a .js without a package.json beside it):
// an older Node takes such a file for CommonJS, so it is loaded as the module source it is.
const source = readFileSync(new URL("../../../fronts/web/page/cushion.js", import.meta.url), "utf8");
const { Cushion } = await import("data:text/javascript;base64," + Buffer.from(source).toString("base64"));

const BLOCK = 0.02; // the server's blocks: 20 ms of sound each

// Feeds blocks sent one every 20 ms for `seconds` from `from`; with a stall of `stall` seconds at
// the start of every `every` seconds, the blocks sent during it arrive together at its end.
// Returns the time reached.
function feed(cushion, from, seconds, { stall = 0, every = 1 } = {}) {
    let t = from;
    for (let i = 1; i * BLOCK <= seconds; ++i) {
        const sent = i * BLOCK, into = sent % every;
        const arrives = stall > 0 && into < stall ? sent - into + stall : sent;
        t = Math.max(t, from + arrives);
        cushion.arrived(t, BLOCK);
    }
    return from + seconds;
}

test("a good link keeps the cushion at 60 ms", () => {
    const c = new Cushion();
    feed(c, 0, 30);
    assert.ok(Math.abs(c.start() - 0.06) < 0.005, `${c.start()}`);
    assert.equal(c.most(), 0.2);
});

test("late blocks grow the cushion to cover them, a second at most, and it shrinks back", () => {
    const c = new Cushion();
    let t = feed(c, 0, 20, { stall: 0.3, every: 2 }); // a retransmission's stall now and then
    assert.ok(c.start() >= 0.3 && c.start() <= 1.0, `grown to ${c.start()}`);
    const grown = c.start();
    t = feed(c, t, 10, { stall: 5, every: 10 }); // a long drop
    assert.equal(c.start(), 1.0, "never more than a second");
    assert.ok(c.most() >= c.start());
    feed(c, t, 60);
    assert.ok(c.start() < grown / 4, `back to ${c.start()} after a calm minute`);
});
