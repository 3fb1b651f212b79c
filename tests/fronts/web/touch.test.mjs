// A tablet (1024x768 with touch): a finger is the left button.  The exercise is done by finger
// from the menu to the player, every other lesson by taps; the pointer follows the finger, a
// touch the browser takes for itself lets the button go, and a second finger does nothing.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { Learner, until } from "./browser.mjs";

const TABLET = { width: 1024, height: 768, touch: true };

let learner;
before(async () => { learner = await Learner.start({ device: TABLET }); });
after(async () => { await learner?.close(); });

test("the page takes touches for the machine: no pan or zoom of the picture", async () => {
    const action = await learner.tab.eval(`getComputedStyle(document.getElementById("screen")).touchAction`);
    assert.equal(action, "none");
});

test("the pointer follows the finger, and the button is held only while the finger is down", async () => {
    await learner.tab.touch("touchStart", [[60, 70]]);
    await learner.settle(1);
    assert.deepEqual(learner.pointer(), [60, 70], "the press lands where the finger does");
    assert.equal(learner.buttons(), 1);
    await learner.tab.touch("touchMove", [[90, 110]]);
    await learner.settle(1);
    assert.deepEqual(learner.pointer(), [90, 110]);
    await learner.tab.touch("touchEnd", []);
    await learner.settle(1);
    assert.equal(learner.buttons(), 0);
    assert.ok(learner.running("tutorix"), "a press beside the menu's buttons starts nothing");
});

test("a touch the browser cancels lets the button go where the finger was last", async () => {
    await learner.tab.touch("touchStart", [[50, 60]]);
    await learner.settle(1);
    assert.equal(learner.buttons(), 1);
    await learner.tab.touch("touchCancel", []);
    await learner.settle(1);
    assert.equal(learner.buttons(), 0, "the machine keeps no press nobody holds");
    assert.deepEqual(learner.pointer(), [50, 60]);
});

test("a second finger is ignored: it neither moves the pointer nor lets the first finger's press go", async () => {
    await learner.tab.touch("touchStart", [[40, 40]]);
    await learner.settle(1);
    await learner.tab.touch("touchStart", [[40, 40], [300, 400]]);
    await learner.tab.touch("touchMove", [[40, 40], [310, 410]]);
    await learner.tab.touch("touchMove", [[40, 40]]); // the second finger lifted: only the first is left
    await learner.settle(0, 100);
    assert.deepEqual(learner.pointer(), [40, 40]);
    assert.equal(learner.buttons(), 1, "the first finger still holds the button");
    await learner.tab.touch("touchMove", [[45, 48]]);
    await learner.settle(1);
    assert.deepEqual(learner.pointer(), [45, 48]);
    await learner.tab.touch("touchEnd", []);
    await learner.settle(1);
    assert.equal(learner.buttons(), 0);
});

test("the exercise by finger: taps through its captions, the box and its thickness drawn by dragging, to the player", async () => {
    await learner.tap(320, 335); // 实用篇：实时制作
    assert.ok(learner.running("handson"));
    for (let n = 0; n < 7; ++n) await learner.tap(320, 300);
    const before = await learner.tab.screenPixels();
    await learner.drag([[100, 250], [140, 290], [200, 350]]); // the box in the TOP view
    const boxed = await learner.tab.screenPixels();
    let changed = 0;
    for (let p = (250 * 640 + 100) * 4; p < (350 * 640 + 200) * 4; p += 4) changed += before.rgba[p] !== boxed.rgba[p];
    assert.ok(changed > 100, "the box is drawn where the finger went");
    await learner.drag([[200, 300], [200, 280], [200, 250]]); // its thickness
    for (let n = 0; n < 3; ++n) await learner.tap(320, 300);
    await until("the player", () => learner.running("animview"));
    await learner.settle();
    await learner.tap(300, 240); // 退出播放
    await until("the exercise's end", () => !learner.running("handson"));
    await learner.settle();
    assert.ok(learner.running("tutorix"), "the menu again");
});

test("the other lessons by taps: the editor's parts, the demonstration to its end, an answer of the test", async () => {
    await learner.tap(325, 175); // 教学篇：认识３ＤＳ
    assert.ok(learner.running("open"));
    await learner.tap(350, 230); // the TOP view, as its task asks
    const front = await learner.tab.screenPixels();
    assert.deepEqual([...front.rgba.subarray((182 * 640 + 440) * 4, (182 * 640 + 440) * 4 + 3)], [255, 85, 255],
        "the FRONT view is outlined in magenta next");
    await learner.tap(570, 410); // its exit button
    await until("the lesson's end", () => !learner.running("open"));
    await learner.settle();

    await learner.tap(325, 255); // the demonstration
    assert.ok(learner.running("modtour"));
    for (let n = 0; n < 35; ++n) await learner.tap(100, 100);
    await until("the demonstration's end", () => !learner.running("modtour"));
    await learner.settle();

    await learner.tap(325, 415); // the test
    assert.ok(learner.running("ending"));
    const asked = await learner.tab.screenPixels();
    await learner.tap(155, 201); // an answer
    const answered = await learner.tab.screenPixels();
    assert.notDeepEqual(asked.rgba, answered.rgba, "the answer is marked");
    await learner.tap(570, 410); // its exit button
    await until("the test's end", () => !learner.running("ending"));
    await learner.settle();
    assert.ok(learner.running("tutorix"));
});
