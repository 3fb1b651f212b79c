// The keyboard on the page: the buttons give the focus back to the picture once they have
// acted, Tab reaches them and 重新开始, and in full screen the end of the lesson is said over the
// picture with its own 重新开始.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Learner, until } from "./browser.mjs";

const focused = (tab) => tab.eval("document.activeElement && (document.activeElement.id || document.activeElement.tagName)");

async function pressButton(tab, id) {
    const [x, y] = await tab.eval(`(() => { const r = document.getElementById("${id}").getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    for (const type of ["mousePressed", "mouseReleased"])
        await tab.send("Input.dispatchMouseEvent",
            { type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
}

test("after 截图 and 声音 the picture has the keyboard again: Esc leaves the lesson", async () => {
    const learner = await Learner.start();
    try {
        const { tab } = learner;
        await learner.click(325, 255); // the demonstration
        for (const id of ["screenshot", "sound"]) {
            await pressButton(tab, id);
            assert.equal(await focused(tab), "screen", `focus after ${id}`);
        }
        await learner.key("Escape", "Escape");
        await until("the lesson's end", () => !learner.running("modtour"));
        assert.ok(learner.running("tutorix"));
    } finally {
        await learner.close();
    }
});

test("Tab goes from the picture to the buttons and reaches 重新开始 once the lesson is over; Enter on it starts again", async () => {
    const learner = await Learner.start();
    try {
        const { tab } = learner;
        await tab.eval(`document.getElementById("screen").focus()`);
        const order = [];
        for (let n = 0; n < 3; ++n) {
            await tab.key("Tab", "Tab");
            order.push(await focused(tab));
        }
        assert.deepEqual(order, ["fullscreen", "screenshot", "sound"]);
        await tab.eval(`document.getElementById("screen").focus()`);
        await tab.key("Escape", "Escape"); // Esc at the menu ends the launcher
        await until("重新开始", () => tab.eval(`!document.getElementById("again").hidden`));
        let reached = false;
        for (let n = 0; n < 6 && !reached; ++n) {
            await tab.key("Tab", "Tab");
            reached = (await focused(tab)) === "again";
        }
        assert.ok(reached, "Tab reaches 重新开始");
        await tab.key("Enter", "Enter", "\r");
        await until("a second session", () => learner.server.sessions().length === 2);
        await until("the picture's focus", async () => (await focused(tab)) === "screen");
    } finally {
        await learner.close();
    }
});

test("in full screen the end of the lesson is said over the picture, with a 重新开始 of its own", async () => {
    const learner = await Learner.start();
    try {
        const { tab } = learner;
        await pressButton(tab, "fullscreen");
        await until("full screen", () => tab.eval(`document.fullscreenElement && document.fullscreenElement.id`));
        assert.equal(await focused(tab), "screen");
        await tab.key("Escape", "Escape"); // Esc at the menu ends the launcher
        const over = await until("the word over the picture", () => tab.eval(`(() => {
            const n = document.getElementById("notice");
            if (getComputedStyle(n).display === "none") return null;
            const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
            return { text: document.getElementById("notice-text").textContent, over: n.contains(hit),
                     again: !document.getElementById("notice-again").hidden };
        })()`));
        assert.deepEqual(over, { text: "本课已结束。", over: true, again: true });
        await pressButton(tab, "notice-again");
        await until("a second session", () => learner.server.sessions().length === 2);
        await until("the word gone", () => tab.eval(`getComputedStyle(document.getElementById("notice")).display === "none"`));
        assert.ok(await tab.eval(`!!document.fullscreenElement`), "still full screen");
    } finally {
        await learner.close();
    }
});
