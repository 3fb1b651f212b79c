// The session's sound in the page: the first click starts it, the launcher's song at the menu
// arrives as sound, -nosound arrives as silence, and the sound button stops it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Learner, sleep, until } from "./browser.mjs";

const stats = (learner) => learner.tab.eval("window.zelvane.sound()");

test("the first click starts the sound, and the launcher's song at the menu reaches the page's speaker", async () => {
    const learner = await Learner.start();
    try {
        await sleep(500);
        assert.deepEqual(await stats(learner), { running: false, received: 0, loud: 0 }, "nothing before a click");
        await learner.click(5, 470); // on the cover, beside the buttons
        const s = await until("a second of sound", async () => {
            const s = await stats(learner);
            return s.received >= 24858 && s;
        });
        assert.ok(s.loud > s.received / 4, JSON.stringify(s));

        await learner.tab.eval(`document.getElementById("sound").click()`); // off
        assert.equal(await learner.tab.eval(`document.getElementById("sound").textContent`), "声音：关");
        const off = await stats(learner);
        await sleep(500);
        assert.equal((await stats(learner)).received, off.received, "no sound is played while it is off");
    } finally {
        await learner.close();
    }
});

test("with -nosound the page hears silence", async () => {
    const learner = await Learner.start({ query: "?nosound" });
    try {
        await learner.click(5, 470);
        await until("the speaker", async () => (await stats(learner)).running);
        await sleep(2000);
        assert.equal((await stats(learner)).loud, 0);
    } finally {
        await learner.close();
    }
});
