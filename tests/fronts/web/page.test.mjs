// The page after load: its canvas is the machine's screen pixel for pixel, placed at a whole
// scale with black borders and the machine's own pointer drawn in it.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Learner, RUN_DIR, readPng, differences, until } from "./browser.mjs";

let learner;
before(async () => { learner = await Learner.start({ width: 1400, height: 1100 }); });
after(async () => { await learner?.close(); });

test("the screenshot equals zelvane-drive's snapshot of the menu, pixel for pixel", async () => {
    const dir = mkdtempSync(join(tmpdir(), "zelvane-web-test-"));
    try {
        const png = join(dir, "menu.png");
        execFileSync(join(RUN_DIR, "zelvane-drive"), ["-C", RUN_DIR, "--speed", "real", "-e", "idle", "-e",
            `snapshot ${png}`, "-e", "key Esc", "-e", "exit 0", "--", "./tutorix"], { stdio: "ignore" });
        const expected = readPng(png);
        const shown = await learner.tab.screenPixels();
        assert.deepEqual(differences(shown, expected), []);
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});

test("the canvas draws the machine's pointer over that picture, and nowhere else differs", async () => {
    await learner.mouse("mouseMoved", 100, 100);
    const canvas = await learner.tab.canvasPixels();
    const screen = await learner.tab.screenPixels();
    const changed = differences(canvas, screen, 1000);
    assert.ok(changed.length > 10, "the pointer is drawn");
    for (const [x, y] of changed) assert.ok(x >= 100 && x < 116 && y >= 100 && y < 116, `(${x}, ${y}) differs`);
});

test("the picture sits at the largest whole scale, sharp, with the browser's cursor hidden", async () => {
    const look = await learner.tab.eval(`(() => {
        const c = document.getElementById("screen"), s = document.getElementById("stage");
        const r = c.getBoundingClientRect(), st = getComputedStyle(c);
        return { w: r.width, h: r.height, left: r.left, top: r.top, stageW: s.clientWidth, stageH: s.clientHeight,
                 rendering: st.imageRendering, cursor: st.cursor, dpr: devicePixelRatio };
    })()`);
    const scale = Math.min(Math.floor(look.stageW * look.dpr / 640), Math.floor(look.stageH * look.dpr / 480));
    assert.equal(scale, 2, JSON.stringify(look));
    assert.equal(look.w * look.dpr, 640 * scale);
    assert.equal(look.h * look.dpr, 480 * scale);
    assert.ok(Math.abs(look.left - (look.stageW - look.w) / 2) <= 1, "centred across");
    assert.ok(look.rendering === "pixelated" || look.rendering === "crisp-edges", look.rendering);
    assert.equal(look.cursor, "none");
});

test("the browser's own use of the machine's keys is kept from the page while the picture has the focus", async () => {
    const prevented = await learner.tab.eval(`(() => {
        const c = document.getElementById("screen");
        c.focus();
        const out = {};
        for (const [code, key] of [["Backspace", "Backspace"], ["Tab", "Tab"], ["F1", "F1"], ["F5", "F5"],
                                   ["F11", "F11"], ["KeyA", "a"], ["Space", " "], ["Slash", "/"]])
            out[code] = !c.dispatchEvent(new KeyboardEvent("keydown", { code, key, bubbles: true, cancelable: true }));
        out.outside = !document.body.dispatchEvent(new KeyboardEvent("keydown",
            { code: "Backspace", key: "Backspace", bubbles: true, cancelable: true }));
        return out;
    })()`);
    assert.deepEqual(prevented, { Backspace: true, Tab: false, F1: true, F5: true, F11: true, KeyA: true,
                                  Space: true, Slash: true, outside: false });
    await learner.settle(7); // each but Tab reached the machine; the menu reads and drops the keys it does not act on
    assert.ok(learner.running("tutorix"));
});

test("a point of the page reaches the machine as the window maps it: the screen pixel under it", async () => {
    const box = await learner.tab.eval(`(() => { const r = document.getElementById("screen").getBoundingClientRect();
        return [r.left, r.top, r.width, r.height]; })()`);
    // offsets into the picture in page pixels: corners, inside a scaled pixel, just past its edge, outside
    const cases = [[0, 0], [1.9, 1.9], [2, 2], [box[2] - 0.5, box[3] - 0.5], [box[2] / 2, box[3] / 3], [-30, -30],
                   [box[2] + 30, 10], [123.25, 77.75]];
    let last = learner.pointer();
    for (const [dx, dy] of cases) {
        await learner.tab.send("Input.dispatchMouseEvent",
            { type: "mouseMoved", x: box[0] + dx, y: box[1] + dy, button: "none" });
        const expected = [Math.min(Math.max(Math.floor(dx * 640 / box[2]), 0), 639),
                          Math.min(Math.max(Math.floor(dy * 480 / box[3]), 0), 479)];
        const inside = dx >= 0 && dy >= 0 && dx < box[2] && dy < box[3];
        if (!inside) continue; // the page hears moves over the picture only
        // a move within the same pixel is not sent
        await learner.settle(expected[0] === last[0] && expected[1] === last[1] ? 0 : 1);
        last = expected;
        assert.deepEqual(learner.pointer(), expected, `page offset (${dx}, ${dy})`);
    }
});

test("the buttons under the picture: a screenshot at native size, and full screen", async () => {
    const tab = learner.tab;
    const dir = mkdtempSync(join(tmpdir(), "zelvane-web-download-"));
    try {
        await learner.browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
        const press = async (id) => {
            const [x, y] = await tab.eval(`(() => { const r = document.getElementById("${id}").getBoundingClientRect();
                return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
            for (const type of ["mousePressed", "mouseReleased"])
                await tab.send("Input.dispatchMouseEvent",
                    { type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
        };
        await press("screenshot");
        const file = join(dir, "zelvane-001.png");
        await until("the download", () => existsSync(file));
        await until("the whole file", () => { try { return readPng(file).width === 640; } catch { return false; } });
        const saved = readPng(file);
        assert.deepEqual([saved.width, saved.height], [640, 480]);
        assert.deepEqual(differences(saved, await tab.screenPixels()), []);

        await press("fullscreen");
        await until("full screen", () => tab.eval(`document.fullscreenElement && document.fullscreenElement.id`));
        await tab.eval(`document.exitFullscreen()`);
        await until("the window again", async () => !(await tab.eval(`!!document.fullscreenElement`)));
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});
