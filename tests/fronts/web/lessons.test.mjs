// The courseware through the page: the demonstration from the second menu button to its end in
// 35 clicks, Esc out of a lesson, and the hands-on road to the player, whose field takes typed
// text and which plays the animation at 4:3.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { Learner, sleep, until } from "./browser.mjs";

// At fast speed the lessons' pauses return at once: the demonstration's 35 screens would take a
// real second each, and what the page must show of them is the same.
let learner;
before(async () => { learner = await Learner.start({ serverArgs: ["--speed", "fast"] }); });
after(async () => { await learner?.close(); });

test("a click on the second menu button starts the demonstration and 35 clicks reach its end", async () => {
    await learner.click(325, 255);
    assert.ok(learner.running("modtour"), "the demonstration runs");
    for (let n = 1; n <= 35; ++n) {
        assert.ok(learner.running("modtour"), `the demonstration still runs before click ${n}`);
        await learner.click(100, 100);
    }
    await until("the demonstration's end", () => !learner.running("modtour"));
    assert.ok(learner.running("tutorix"));
    assert.equal(learner.mode(), "12");
});

test("Esc ends a lesson and the menu comes back", async () => {
    await learner.click(325, 255);
    assert.ok(learner.running("modtour"));
    await learner.key("Escape", "Escape");
    await until("the lesson's end", () => !learner.running("modtour"));
    await learner.settle();
    assert.ok(learner.running("tutorix"));
});

test("the hands-on road reaches the player, whose field takes the text typed in the page", async () => {
    const tab = learner.tab;
    await learner.click(320, 335);
    assert.ok(learner.running("handson"));
    for (let n = 0; n < 7; ++n) await learner.click(320, 300);
    const drag = async (x0, y0, x1, y1) => {
        await learner.mouse("mouseMoved", x0, y0);
        await learner.mouse("mousePressed", x0, y0);
        await learner.mouse("mouseMoved", x1, y1);
        await learner.mouse("mouseReleased", x1, y1);
    };
    await drag(100, 250, 200, 350); // the box in the TOP view
    await drag(200, 300, 200, 250); // its thickness
    for (let n = 0; n < 3; ++n) await learner.click(320, 300);
    await until("the player", () => learner.running("animview"));
    await learner.settle();

    const field = async () => (await tab.screenPixels());
    const before = await field();
    await learner.click(300, 210); // into the field
    await learner.key("End", "End");
    for (let n = 0; n < 6; ++n) await learner.key("Backspace", "Backspace");
    const emptied = await field();
    await learner.type("nofile.fli");
    const typed = await field();
    const changedBetween = (a, b) => {
        let n = 0;
        for (let y = 195; y < 225; ++y)
            for (let x = 200; x < 440; ++x) n += a.rgba[(y * 640 + x) * 4] !== b.rgba[(y * 640 + x) * 4];
        return n;
    };
    assert.ok(changedBetween(before, emptied) > 0, "Backspace reached the field");
    assert.ok(changedBetween(emptied, typed) > 100, "the typed name is drawn in the field");
    await learner.key("Enter", "Enter", "\r");
    await learner.click(300, 160); // play: the name is not there, so the status bar says so
    assert.ok(learner.running("animview"), "the window stays for a name that will not play");

    // the default name again, and play: 320x200 at 4:3
    await learner.click(300, 210);
    await learner.key("End", "End");
    for (let n = 0; n < 12; ++n) await learner.key("Backspace", "Backspace");
    await learner.type("3d.FLI");
    await learner.key("Enter", "Enter", "\r");
    await tab.click(300, 160);
    await until("the animation", () => learner.mode() === "13");
    await until("the animation's first frames in the page", async () =>
        (await tab.eval("document.getElementById('screen').width")) === 320);
    await sleep(500);
    const look = await tab.eval(`(() => { const c = document.getElementById("screen"), r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, w: r.width, h: r.height }; })()`);
    assert.deepEqual([look.width, look.height], [320, 200]);
    assert.ok(Math.abs(look.w * 3 - look.h * 4) < 2, `4:3 on the page: ${look.w}x${look.h}`);
    // the next frame comes when a loaded machine gets to it, not within a set time
    const first = await tab.screenPixels();
    await until("the animation to move", async () => !(await tab.screenPixels()).rgba.equals(first.rgba));
    await tab.key("Escape", "Escape");
    await until("the player's end", () => !learner.running("animview"));
});
