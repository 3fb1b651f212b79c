// A reload keeps the session: the tab keeps its session's key and returns to it, where it was,
// in a full room too; a tab opened from it takes the session over and the first lets it go.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Learner, WebServer, until } from "./browser.mjs";

async function reload(learner) {
    const tab = learner.tab;
    await tab.eval("window.zelvaneReloaded = true");
    await tab.send("Page.reload", {});
    // a reload loads the page anew: as long as a first page may take on a loaded machine
    await until("the page again", async () => {
        try {
            return await tab.eval("!window.zelvaneReloaded && !!window.zelvane && window.zelvane.connected()");
        } catch { return false; }
    }, 30000);
    await learner.settle();
}

test("a reload returns to the same session, where the lesson was", async () => {
    const learner = await Learner.start();
    try {
        await learner.click(325, 255); // the demonstration
        await learner.click(100, 100); // its second screen
        const before = await learner.tab.screenPixels();
        await reload(learner);
        assert.equal(learner.server.sessions().length, 1, "no new session");
        assert.ok(learner.running("modtour"), "the lesson runs on");
        assert.deepEqual((await learner.tab.screenPixels()).rgba, before.rgba, "the same screen");
        await learner.click(100, 100); // and it takes the learner's clicks
        assert.ok(learner.running("modtour"));
    } finally {
        await learner.close();
    }
});

test("in a full room a reload returns to its session, 10 of 10", async () => {
    const server = await WebServer.start(["--sessions", "1"]);
    const learner = await Learner.start({ server });
    try {
        let returned = 0;
        for (let n = 0; n < 10; ++n) {
            await reload(learner);
            const full = await learner.tab.eval(`!!document.getElementById("full")`);
            if (!full && server.sessions().length === 1 && learner.running("tutorix")) ++returned;
        }
        assert.equal(returned, 10);
        await learner.click(325, 255);
        assert.ok(learner.running("modtour"), "the returned page drives the machine");
    } finally {
        await learner.close();
        await server.stop();
    }
});

test("a tab opened from the page goes on with its session; the first tab lets it go and says so", async () => {
    const learner = await Learner.start();
    try {
        const { browser, tab } = learner;
        await tab.send("Runtime.evaluate", { expression: `window.open(location.href, "_blank")`, userGesture: true });
        const said = await until("the first tab's word", async () => {
            const text = await tab.eval(`document.getElementById("status").textContent`);
            return text.includes("另一个标签页") && text;
        });
        assert.ok(said);
        assert.equal(learner.server.sessions().length, 1, "the second tab started no session of its own");
        const { targetInfos } = await browser.send("Target.getTargets");
        assert.equal(targetInfos.filter((t) => t.type === "page" && t.url.startsWith(learner.server.url)).length, 2);
    } finally {
        await learner.close();
    }
});
