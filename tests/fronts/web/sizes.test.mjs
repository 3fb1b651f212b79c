// The page at every size a learner's device has, in a browser without any Chinese font: the
// picture is the machine's snapshot pixel for pixel at a whole scale where one fits well, else
// the snapshot area-averaged to the largest 4:3 size (every stroke of a caption still there), a
// phone held upright is told to turn, and every text of the page and of the full-room page is
// drawn from the page's own font, glyph for glyph as hzk16 has it.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Browser, Learner, RUN_DIR, WebServer, probe, readPng, sleep, until } from "./browser.mjs";

const dir = mkdtempSync(join(tmpdir(), "zelvane-sizes-"));
// Debian's own fontconfig settings, but only DejaVu's fonts: none of them has a Chinese character
writeFileSync(join(dir, "fonts.conf"), `<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>${dir}/cache</cachedir>
<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>`);
const env = { FONTCONFIG_FILE: join(dir, "fonts.conf") };

test("the browser's fonts have no Chinese character", () => {
    const chinese = execFileSync("fc-list", [":lang=zh", "family"], { env: { ...process.env, ...env } }).toString();
    assert.equal(chinese.trim(), "");
});

let learner;
before(async () => {
    learner = await Learner.start({ env });
    await learner.mouse("mouseMoved", 630, 20); // the pointer over the title bar's corner, left out below
});
after(async () => {
    await learner?.close();
    rmSync(dir, { recursive: true, force: true });
});

// The page's picture as the browser shows it, in device pixels, as {width, height, rgba}.
async function shownPicture(tab) {
    const r = await tab.eval(`(() => { const b = document.getElementById("screen").getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height, dpr: devicePixelRatio }; })()`);
    const shot = await tab.send("Page.captureScreenshot", { format: "png", captureBeyondViewport: false });
    const file = join(dir, "shot.png");
    writeFileSync(file, Buffer.from(shot.data, "base64"));
    const [x, y, w, h] = [r.x, r.y, r.w, r.h].map((v) => Math.round(v * r.dpr));
    const rgba = execFileSync("/usr/bin/convert", [file, "-crop", `${w}x${h}+${x}+${y}`, "+repage", "-depth", "8",
        "rgba:-"], { maxBuffer: 1 << 28 });
    return { width: w, height: h, rgba };
}

// Each pixel of the result the average of the source's pixels under it, weighted by the area of
// each it covers: worked out directly over both axes, apart from the page's own way.
function areaAverage(src, width, height) {
    const out = Buffer.alloc(width * height * 4);
    const sx = src.width / width, sy = src.height / height;
    for (let y = 0; y < height; ++y) {
        const y0 = y * sy, y1 = (y + 1) * sy;
        for (let x = 0; x < width; ++x) {
            const x0 = x * sx, x1 = (x + 1) * sx;
            const sum = [0, 0, 0];
            for (let v = Math.floor(y0); v < Math.min(y1, src.height); ++v) {
                const dy = Math.min(y1, v + 1) - Math.max(y0, v);
                for (let u = Math.floor(x0); u < Math.min(x1, src.width); ++u) {
                    const a = (Math.min(x1, u + 1) - Math.max(x0, u)) * dy;
                    for (let c = 0; c < 3; ++c) sum[c] += src.rgba[(v * src.width + u) * 4 + c] * a;
                }
            }
            for (let c = 0; c < 3; ++c) out[(y * width + x) * 4 + c] = Math.round(sum[c] / (sx * sy));
            out[(y * width + x) * 4 + 3] = 255;
        }
    }
    return out;
}

// A device: its CSS size, pixel ratio and touch; whether the picture is filtered, at what size
// (device pixels), and whether the learner is told to turn it.
const DEVICES = [
    { name: "phone upright 390x844 x3", width: 390, height: 844, scale: 3, touch: true, smooth: true, turn: true },
    { name: "tablet 1024x768", width: 1024, height: 768, scale: 1, touch: true, smooth: true, turn: false },
    { name: "small window 500x700", width: 500, height: 700, scale: 1, touch: false, smooth: true, turn: false },
    { name: "desktop 1920x1080 x1", width: 1920, height: 1080, scale: 1, touch: false, smooth: false, turn: false },
    { name: "desktop 1920x1080 x2", width: 1920, height: 1080, scale: 2, touch: false, smooth: false, turn: false },
];

let snapshot = null;
for (const device of DEVICES) {
    test(`${device.name}: the picture ${device.smooth ? "filtered" : "sharp"}, with every stroke`, async () => {
        const tab = learner.tab;
        await tab.send("Emulation.setTouchEmulationEnabled", { enabled: device.touch, maxTouchPoints: 5 });
        await tab.emulate(device);
        await sleep(300);
        if (!snapshot) {
            const file = join(dir, "menu.png");
            probe(learner.session.launcher, "snapshot", file);
            snapshot = readPng(file);
        }
        const look = await tab.eval(`({ smooth: getComputedStyle(document.getElementById("smooth")).display === "block",
            turn: !document.getElementById("turn").hidden })`);
        assert.deepEqual(look, { smooth: device.smooth, turn: device.turn });
        const shown = await until("the picture drawn at its size", async () => {
            const p = await shownPicture(tab);
            return p.width > 0 && p;
        });
        const [px, py] = learner.pointer();
        const pointer = (x, y) => x >= px - 1 && x <= px + 17 && y >= py - 1 && y <= py + 17;
        if (!device.smooth) {
            const scale = shown.width / 640;
            assert.ok(Number.isInteger(scale) && shown.height === 480 * scale, `${shown.width}x${shown.height}`);
            for (let y = 0; y < shown.height; ++y)
                for (let x = 0; x < shown.width; ++x) {
                    const sx = Math.floor(x / scale), sy = Math.floor(y / scale);
                    if (pointer(sx, sy)) continue;
                    for (let c = 0; c < 3; ++c)
                        if (shown.rgba[(y * shown.width + x) * 4 + c] !== snapshot.rgba[(sy * 640 + sx) * 4 + c])
                            assert.fail(`(${x}, ${y}) is not screen pixel (${sx}, ${sy})`);
                }
            return;
        }
        assert.equal(shown.width * 3, shown.height * 4, `${shown.width}x${shown.height} is 4:3`);
        const expected = areaAverage(snapshot, shown.width, shown.height);
        const s = shown.width / 640;
        let worst = 0, at = null;
        for (let y = 0; y < shown.height; ++y)
            for (let x = 0; x < shown.width; ++x) {
                if (pointer(Math.floor(x / s), Math.floor(y / s)) || pointer(Math.floor((x + 1) / s), Math.floor((y + 1) / s)))
                    continue;
                for (let c = 0; c < 3; ++c) {
                    const p = (y * shown.width + x) * 4 + c;
                    const d = Math.abs(shown.rgba[p] - expected[p]);
                    if (d > worst) [worst, at] = [d, [x, y]];
                }
            }
        if (process.env.ZELVANE_SIZES_DUMP) {
            for (const [n, b] of [["shown", shown.rgba], ["expected", expected]])
                execFileSync("/usr/bin/convert", ["-size", `${shown.width}x${shown.height}`, "-depth", "8", "rgba:-",
                    join(process.env.ZELVANE_SIZES_DUMP, `${device.width}-${n}.png`)], { input: b });
        }
        console.log(`${device.name}: ${shown.width}x${shown.height}, largest difference from area averaging ${worst}`);
        assert.ok(worst <= 2, `a channel differs by ${worst} at (${at})`);
        // the first menu button's caption, red on grey: each of its rows of ink still darkens the page
        const grey = [0, 1, 2].map((c) => snapshot.rgba[(170 * 640 + 240) * 4 + c]);
        for (let sy = 165; sy < 190; ++sy) {
            let ink = false;
            for (let sx = 230; sx < 420 && !ink; ++sx)
                ink = [0, 1, 2].some((c) => snapshot.rgba[(sy * 640 + sx) * 4 + c] !== grey[c]);
            if (!ink) continue;
            let strongest = 0;
            for (let y = Math.floor(sy * s); y < Math.ceil((sy + 1) * s); ++y)
                for (let x = Math.floor(230 * s); x < 420 * s; ++x)
                    strongest = Math.max(strongest, Math.abs(shown.rgba[(y * shown.width + x) * 4 + 1] - grey[1]));
            assert.ok(strongest >= 30, `the caption's row ${sy} is gone (${strongest})`);
        }
    });
}

// The glyph of a GB2312 character in hzk16, as 16 rows of 16 bits.
const hzk16 = readFileSync(join(RUN_DIR, "hzk16"));
const gbCodes = new Map(); // character -> its glyph's record in hzk16
{
    const gb = new TextDecoder("gb18030");
    for (let a = 0xA1; a <= 0xF7; ++a)
        for (let b = 0xA1; b <= 0xFE; ++b) gbCodes.set(gb.decode(Uint8Array.of(a, b)), (a - 0xA1) * 94 + (b - 0xA1));
}
function glyphRows(c) {
    const record = gbCodes.get(c);
    if (record === undefined) return null;
    return Array.from({ length: 16 }, (_, r) => hzk16[record * 32 + 2 * r] << 8 | hzk16[record * 32 + 2 * r + 1]);
}

// Every Chinese character the page shows, drawn at 16 px in the font the page gives it, is its
// hzk16 glyph bit for bit.
async function checkGlyphs(tab, texts) {
    const chars = [...new Set([...texts.join("")].filter((c) => c.charCodeAt(0) > 0x7F && glyphRows(c)))];
    assert.ok(chars.length > 10, chars.join(""));
    const drawn = await tab.eval(`(async () => {
        const family = getComputedStyle(document.body).fontFamily;
        await document.fonts.load('16px "Zelvane Hz"', ${JSON.stringify(chars.join(""))});
        const c = document.createElement("canvas");
        c.width = c.height = 16;
        const g = c.getContext("2d", { willReadFrequently: true });
        const out = {};
        for (const ch of ${JSON.stringify(chars)}) {
            g.fillStyle = "#fff"; g.fillRect(0, 0, 16, 16);
            g.fillStyle = "#000"; g.font = '16px "Zelvane Hz"'; g.textBaseline = "alphabetic";
            g.fillText(ch, 0, 14);
            const d = g.getImageData(0, 0, 16, 16).data, rows = [];
            for (let y = 0; y < 16; ++y) {
                let bits = 0;
                for (let x = 0; x < 16; ++x) bits = bits << 1 | (d[(y * 16 + x) * 4] < 128 ? 1 : 0);
                rows.push(bits);
            }
            out[ch] = rows;
        }
        return { family, out };
    })()`);
    assert.match(drawn.family, /^"?Zelvane Hz"?,/);
    const picture = (rows) => rows.map((r) => r.toString(2).padStart(16, "0").replace(/0/g, ".").replace(/1/g, "#"));
    for (const ch of chars) assert.deepEqual(picture(drawn.out[ch]), picture(glyphRows(ch)), `the glyph of ${ch}`);
}

test("every text of the page is drawn from its own font, as hzk16 has each glyph", async () => {
    const tab = learner.tab;
    await tab.emulate({ width: 1300, height: 1040 });
    // the texts in the page and those its script writes (the messages of a session's end)
    const html = await tab.eval("document.documentElement.outerHTML");
    const scripts = await tab.eval(`Promise.all(["main.js", "name.js"].map((f) => fetch(f).then((r) => r.text())))`);
    await checkGlyphs(tab, [html, ...scripts]);
    const buttons = await tab.eval(`[...document.querySelectorAll("button")].map((b) => getComputedStyle(b).fontFamily)`);
    for (const family of buttons) assert.match(family, /^"?Zelvane Hz"?,/);
});

test("the full-room page reads in the same font", async () => {
    const server = await WebServer.start(["--sessions", "1"]);
    const browser = await Browser.start({ env });
    try {
        const first = await browser.open(server.url);
        await until("the first seat taken", () => server.sessions().length === 1);
        const full = await browser.open(server.url);
        await until("the full-room page", async () => (await full.eval(`!!document.getElementById("full")`)));
        const text = await full.eval("document.body.innerText");
        await checkGlyphs(full, [text]);
        await first.close();
    } finally {
        await browser.close();
        await server.stop();
    }
});
