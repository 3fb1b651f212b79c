// The session's sound in the page: the first click starts it, the launcher's song at the menu
// arrives as sound, -nosound arrives as silence, and the sound button stops it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WebServer, sleep, until } from "./browser.mjs";
import { testCertificate } from "./certificate.mjs";
import { Learner, aSecondOfSound, expectSoundThroughTheWorklet, soundOf as stats } from "./learner.mjs";

test("the first click starts the sound, and the launcher's song at the menu reaches the page's speaker", async () => {
    const learner = await Learner.start();
    try {
        await sleep(500);
        assert.deepEqual(await stats(learner), { running: false, received: 0, loud: 0 }, "nothing before a click");
        const s = await aSecondOfSound(learner);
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

test("over plain http from a name other than this machine's the page plays through its fallback", async () => {
    const server = await WebServer.start(["--host", "classroom.test"]);
    const port = server.address.split(":")[1];
    const learner = await Learner.start({
        server, url: `http://classroom.test:${port}/`, args: ["--host-resolver-rules=MAP classroom.test 127.0.0.1"],
    });
    try {
        assert.equal(await learner.tab.eval("window.isSecureContext"), false, "not a secure context");
        const worklet = "(() => { const c = new AudioContext(); const w = c.audioWorklet; c.close(); return w === undefined; })()";
        assert.equal(await learner.tab.eval(worklet), true, "no worklet for it");
        const s = await aSecondOfSound(learner);
        assert.equal(s.fallback, true, JSON.stringify(s));
        assert.ok(s.loud > s.received / 4, JSON.stringify(s));
        assert.equal(await learner.tab.eval(`document.getElementById("sound").textContent`), "声音：开");
    } finally {
        await learner.close();
        await server.stop();
    }
});

test("over https from a name other than this machine's the page is a secure context and plays through its worklet", async () => {
    const dir = mkdtempSync(join(tmpdir(), "zelvane-tls-"));
    const { cert, key, spki } = testCertificate(dir);
    const server = await WebServer.start(["--host", "classroom.test", "--tls-cert", cert, "--tls-key", key]);
    const port = server.address.split(":")[1];
    assert.match(server.url, /^https:/, "the server says https");
    const learner = await Learner.start({
        server, url: `https://classroom.test:${port}/`,
        args: ["--host-resolver-rules=MAP classroom.test 127.0.0.1", `--ignore-certificate-errors-spki-list=${spki}`],
    });
    try {
        await expectSoundThroughTheWorklet(learner);
    } finally {
        await learner.close();
        await server.stop();
        rmSync(dir, { recursive: true, force: true });
    }
});

test("a browser that gives no sound at all is said so on the page", async () => {
    const learner = await Learner.start();
    try {
        await learner.tab.send("Page.addScriptToEvaluateOnNewDocument", { source: "delete window.AudioContext;" });
        await learner.tab.send("Page.reload");
        await until("the word", async () =>
            (await learner.tab.eval(`document.getElementById("status")?.textContent`)) === "这个浏览器不让本页发出声音。");
        assert.equal(await learner.tab.eval(`document.getElementById("sound").textContent`), "声音：无");
    } finally {
        await learner.close();
    }
});
