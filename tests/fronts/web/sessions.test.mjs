// Sessions: a tab's session ends with the tab, the launcher's own end is shown with a way to
// start again, two tabs are two machines, and a killed server leaves no program behind.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { Browser, Learner, Relay, WebServer, differences, groupAlive, livingInGroup, sleep, until } from "./browser.mjs";

async function gone(session, ms) {
    const started = Date.now();
    await until("the session's processes and folder to go",
        () => !groupAlive(session.launcher) && !existsSync(session.dir), ms, 5);
    return Date.now() - started;
}

test("closing the tab ends the session's programs and removes its folder once a reload could have come back (3 s)", async () => {
    const learner = await Learner.start();
    try {
        await learner.click(325, 255); // a lesson runs under the launcher
        assert.ok(learner.running("modtour"));
        assert.ok(existsSync(learner.session.dir));
        await learner.tab.close();
        const ms = await gone(learner.session, 4000);
        await until("the server's word", () => learner.server.ended(learner.session.number));
        assert.match(learner.server.ended(learner.session.number), /programs ended, directory removed/);
        console.log(`closed tab: gone after ${ms} ms`);
    } finally {
        await learner.close();
    }
});

test("two tabs are two sessions that do not see each other", async () => {
    const server = await WebServer.start();
    const a = await Learner.start({ server });
    const b = await Learner.start({ server });
    try {
        assert.notEqual(a.session.dir, b.session.dir);
        assert.notEqual(a.session.launcher, b.session.launcher);
        const bBefore = await b.tab.screenPixels();
        const bFrames = await b.tab.framesDrawn();
        await a.click(325, 255);
        assert.ok(a.running("modtour"));
        await sleep(300);
        assert.ok(!b.running("modtour"), "the other session's launcher still waits at its menu");
        assert.equal(await b.tab.framesDrawn(), bFrames, "the other page got no frame");
        assert.deepEqual((await b.tab.screenPixels()).rgba, bBefore.rgba);
        await b.tab.key("Escape", "Escape"); // ends b's launcher only
        await gone(b.session, 2000);
        assert.ok(a.running("modtour"));
    } finally {
        await a.close();
        await b.close();
        await server.stop();
    }
});

test("when the launcher ends the page says the lesson is over, and starting again opens a new session", async () => {
    const learner = await Learner.start();
    try {
        await learner.tab.key("Escape", "Escape"); // at the menu: the launcher ends
        await gone(learner.session, 2000);
        const line = await until("the closing line", () => learner.tab.eval(
            `!document.getElementById("again").hidden && document.getElementById("status").textContent`));
        assert.equal(line, "本课已结束。");
        await learner.tab.eval(`document.getElementById("again").click()`);
        await until("a second session", () => learner.server.sessions().length === 2);
        learner.session = learner.server.sessions()[1];
        await learner.settle();
        assert.ok(learner.running("tutorix"));
        assert.equal(await learner.tab.eval(`document.getElementById("again").hidden`), true);
    } finally {
        await learner.close();
    }
});

test("a dropped connection is said so (the page tries to return); a killed server leaves no program behind", async () => {
    // the servers of this case keep their folders apart: any other server that starts sweeps the
    // killed one's folder too
    const tmp = mkdtempSync(join(tmpdir(), "zelvane-killed-"));
    const learner = await Learner.start({ serverEnv: { TMPDIR: tmp } });
    try {
        await learner.click(325, 255);
        assert.ok(learner.running("modtour"));
        await learner.server.kill();
        await until("the launcher's end", () => livingInGroup(learner.session.launcher).length === 0, 1000, 5);
        const line = await until("the line under the picture", () => learner.tab.eval(
            `document.getElementById("status").textContent`));
        assert.equal(line, "连接已断开，正在重新连接……");
        // the folders the killed server could not remove go when the next server starts
        const root = dirname(learner.session.dir);
        assert.ok(existsSync(root));
        const next = await WebServer.start([], { TMPDIR: tmp });
        await next.stop();
        assert.ok(!existsSync(root), `${root} is left`);
    } finally {
        await learner.close();
        rmSync(tmp, { recursive: true, force: true });
    }
});

test("the server's SIGINT ends every session and removes their folders", async () => {
    const server = await WebServer.start();
    const learner = await Learner.start({ server });
    try {
        await learner.click(325, 255);
        await server.stop();
        await gone(learner.session, 1000);
    } finally {
        await learner.close();
    }
});

// A learner in the demonstration who reaches the server through a relay of the test's own.
async function behindRelay(run) {
    const server = await WebServer.start();
    const relay = await Relay.start(server.address);
    let learner;
    try {
        learner = await Learner.start({ server, url: relay.url });
        await learner.click(325, 255);
        await run({ server, relay, learner });
    } finally {
        await learner?.close();
        await relay.close();
        await server.stop();
    }
}

test("a connection cut on the way (a Wi-Fi that goes) comes back to its session where it was", async () => {
    await behindRelay(async ({ server, relay, learner }) => {
        await learner.click(100, 100); // the demonstration's second screen
        const before = await learner.tab.screenPixels();
        await relay.drop();
        await until("the server to hold the session", () => /lost its page/.test(server.log));
        await until("the page back on a new connection", () => learner.tab.eval("window.zelvane.connected()"));
        assert.equal(server.sessions().length, 1, "no new session");
        assert.equal(server.ended(learner.session.number), null);
        await learner.settle();
        assert.deepEqual(differences(await learner.tab.screenPixels(), before), [], "the same screen again");
        assert.ok(learner.running("modtour"));
        await learner.click(100, 100); // and the lesson goes on from there
        assert.notDeepEqual((await learner.tab.screenPixels()).rgba, before.rgba);
        assert.equal(await learner.tab.eval(`document.getElementById("status").textContent`), "");
    });
});

test("a session left without input for its idle time ends, and the page says why", async () => {
    const server = await WebServer.start(["--idle-seconds", "3"]);
    const browser = await Browser.start();
    try {
        const tab = await browser.open(server.url); // and nobody touches it, not even the opening
        await until("the session", () => server.sessions().length === 1);
        const line = await until("the closing line", () => tab.eval(
            `!document.getElementById("again").hidden && document.getElementById("status").textContent`), 10000);
        assert.equal(line, "很久没有操作，本课已结束。");
        const number = server.sessions()[0].number;
        assert.match(await until("the server's word", () => server.ended(number), 3000), /idle/);
        await sleep(2000);
        assert.equal(server.sessions().length, 1, "the page does not try to return");
    } finally {
        await browser.close();
        await server.stop();
    }
});

test("a link that stalls with its socket still open is taken for dropped within seconds, and the page returns", async () => {
    await behindRelay(async ({ server, relay, learner }) => {
        await relay.stall();
        const stalled = Date.now();
        // the server still holds the old socket: the returning page takes the session from it
        await until("the page back on a new connection", async () =>
            server.log.includes("went on in another page") && (await learner.tab.eval("window.zelvane.connected()")),
        10000);
        const ms = Date.now() - stalled;
        assert.ok(ms < 7000, `back after ${ms} ms`); // 5 s of silence, and the return
        assert.equal(server.sessions().length, 1, "no new session");
        assert.ok(learner.running("modtour"));
        console.log(`stalled link: back after ${ms} ms`);
    });
});
