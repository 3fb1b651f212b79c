// The server's drain on SIGTERM: from its first moment /healthz says 503 and new pages get the
// full room's page, while a running lesson goes on, its page told before the end; when the drain
// time passes the session ends as a closed tab's does and the server with it; a long drain tells
// the page a minute before its end.  A second SIGTERM ends everything at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { Learner, WebServer, groupAlive, until } from "./browser.mjs";

const statusLine = (learner) => learner.tab.eval(`document.getElementById("status").textContent`);
const exitOf = (server) => new Promise((resolve) => server.process.once("exit", (code) => resolve(code)));
const gone = (session) => until("the session's processes and folder to go",
    () => !groupAlive(session.launcher) && !existsSync(session.dir), 3000, 5);

test("SIGTERM: nobody new comes in, the lesson goes on and its page is told, then the drain's end ends it", async () => {
    const server = await WebServer.start(["--drain-seconds", "8"]); // time for the steps below on a slow machine
    const learner = await Learner.start({ server });
    try {
        await learner.click(325, 255); // the demonstration
        const exited = exitOf(server);
        server.process.kill("SIGTERM");
        await until("the drain", () => /draining/.test(server.log));
        const health = await fetch(`${server.url}healthz`);
        assert.equal(health.status, 503);
        assert.match(await health.text(), /"ready":false.*"draining":true/);
        const page = await fetch(server.url);
        assert.equal(page.status, 503, "a new page goes elsewhere");
        assert.match(await page.text(), /教室已满/);
        // a drain shorter than a minute is told at once
        assert.match(await until("the page's notice", () => statusLine(learner)), /^服务器即将维护，本课将在[1-8]秒后结束。$/);
        await learner.click(100, 100); // the lesson goes on: its second screen
        assert.ok(learner.running("modtour"));
        assert.equal(server.ended(learner.session.number), null);

        const last = await until("the page's last word", () => learner.tab.eval(
            `!document.getElementById("again").hidden && document.getElementById("status").textContent`), 20000);
        assert.equal(last, "服务器维护，本课已结束。请点“重新开始”。");
        assert.match(await until("the server's word", () => server.ended(learner.session.number), 3000),
            /the drain time passed/);
        assert.equal(await exited, 0);
        await gone(learner.session);
    } finally {
        await learner.close();
        await server.stop();
    }
});

test("a long drain tells the page a minute before its end, and a second SIGTERM ends every session at once", async () => {
    const server = await WebServer.start(["--drain-seconds", "62"]);
    const learner = await Learner.start({ server });
    try {
        await learner.click(325, 255);
        const exited = exitOf(server);
        const termed = Date.now();
        server.process.kill("SIGTERM");
        await until("the drain", () => /draining/.test(server.log));
        assert.ok(learner.running("modtour"), "the first leaves the lesson running");
        assert.equal(await until("the minute's notice", () => statusLine(learner), 10000),
            "服务器即将维护，请在一分钟内结束本课。");
        assert.ok(Date.now() - termed >= 1500, `told ${Date.now() - termed} ms after SIGTERM, not a minute before the end`);
        const asked = Date.now();
        server.process.kill("SIGTERM");
        assert.equal(await exited, 0);
        await gone(learner.session);
        assert.ok(Date.now() - asked < 3000, `ended ${Date.now() - asked} ms after the second`);
    } finally {
        await learner.close();
        await server.stop();
    }
});
