// The classroom over a school's bad link (150 +- 50 ms each way, 3% of the packets lost, the
// server's pages over https): clicks made 2.5 s apart and in one burst each advance the
// demonstration a screen, the sound runs with few gaps, and after a 10 s drop ten pages return
// to their own sessions within 6 s of the link's return.  Skipped, with the reason, where network
// namespaces, VDE or nftables cannot be had.
// ZELVANE_BADNET_SOUND_SECONDS measures the sound over a longer span (60 for the figure a minute).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BadLink, SERVER_ADDRESS, whyNoBadLink } from "./badlink.mjs";
import { testCertificate } from "./certificate.mjs";
import { Browser, WebServer, sleep, until } from "./browser.mjs";
import { Learner, probe, soundOf } from "./learner.mjs";

const why = whyNoBadLink();
if (why) console.log(`badnet skipped: ${why}`);

// The server on its host behind the link, over https as deploy/ serves it.
async function classroom(link, serverArgs = []) {
    const dir = mkdtempSync(join(tmpdir(), "zelvane-badnet-"));
    const { cert, key, spki } = testCertificate(dir, SERVER_ADDRESS);
    const server = await WebServer.start(
        ["--listen", `${SERVER_ADDRESS}:0`, "--tls-cert", cert, "--tls-key", key, ...serverArgs], {},
        { wrap: link.wrap("server") });
    server.browserArgs = [`--ignore-certificate-errors-spki-list=${spki}`];
    server.removeDir = () => rmSync(dir, { recursive: true, force: true });
    return server;
}

// One learner across the link, at the menu; body(learner, link) runs, and everything ends after it.
async function overBadLink(body, serverArgs = []) {
    const link = await BadLink.make();
    let server, learner;
    try {
        server = await classroom(link, serverArgs);
        learner = await Learner.start({ server, args: server.browserArgs, wrap: link.wrap("learner") });
        await body(learner, link);
    } finally {
        await learner?.close();
        await server?.stop();
        server?.removeDir();
        link.close();
    }
}

// A click as the learner's hand makes it: the button up at once, whatever the link does.
async function quickClick(tab, x, y) {
    await tab.mouse("mouseMoved", x, y);
    await tab.mouse("mousePressed", x, y);
    await tab.mouse("mouseReleased", x, y);
}

const where = (launcher) => probe(launcher, "progress").trim();

// Waits until the record says `expected`, or until it has stood still for a while (a lost click
// leaves it short): what it says then.
async function settlesAt(launcher, expected, stillMs = 6000) {
    let last = where(launcher), since = Date.now();
    for (;;) {
        const now = where(launcher);
        if (now === expected) return now;
        if (now !== last) [last, since] = [now, Date.now()];
        if (Date.now() - since > stillMs) return now;
        await sleep(100);
    }
}

async function demonstrationClicks(learner, apartMs) {
    await learner.click(325, 255); // the demonstration, from the menu
    await until("the demonstration's first screen", () => where(learner.session.launcher) === "modtour 1/35", 20000);
    for (let n = 0; n < 10; ++n) {
        await quickClick(learner.tab, 100, 100);
        if (apartMs) await sleep(apartMs);
    }
    assert.equal(await settlesAt(learner.session.launcher, "modtour 11/35"), "modtour 11/35", "ten clicks, ten screens");
}

test("over the bad link ten clicks 2.5 s apart advance the demonstration ten screens", { skip: why || false },
    () => overBadLink((learner) => demonstrationClicks(learner, 2500)));

test("over the bad link ten clicks in one burst advance the demonstration ten screens", { skip: why || false },
    () => overBadLink((learner) => demonstrationClicks(learner, 0)));

// The page's own count of the times its speaker ran dry and the silence that followed each, over
// `seconds` of the launcher's song once the sound has started; per minute.
export async function soundGaps(learner, seconds) {
    const stats = () => soundOf(learner);
    await learner.click(5, 470); // on the cover beside the buttons: the sound starts
    await until("a second of sound", async () => (await stats()).seconds >= 1, 20000);
    await sleep(5000); // the cushion grows to the link's lateness over its first seconds
    const first = await stats();
    await sleep(seconds * 1000);
    const last = await stats();
    assert.notEqual(last.mode, "fallback", "the page plays through its worklet over https");
    assert.ok(last.loud - first.loud > (last.seconds - first.seconds) / 4, `the song is heard: ${JSON.stringify(last)}`);
    return {
        gaps: ((last.dry - first.dry) * 60) / seconds,
        silentSeconds: ((last.silentMs - first.silentMs) * 60) / 1000 / seconds,
        cushionMs: last.cushion,
    };
}

// Measured over a minute of this link three times: 1 to 2 gaps and 0.6 to 1.0 s of silence a
// minute; with the cushion held at its smallest, 45 gaps and 12.7 s.  The test's shorter span
// counts each gap for more, and a loaded machine starves the browser now and then: it allows
// three gaps and 1.6 s of silence in 20 s.
const MOST_GAPS_A_MINUTE = 9, MOST_SILENCE_A_MINUTE_S = 5;

// The case runs alone in the suite (RUN_SERIAL).  The sanitizers make the server and its programs
// several times slower, and the silence then is theirs, not the link's: the figure holds for the
// plain build.
const sanitized = /^(ON|1|TRUE|YES)$/i.test(process.env.ZELVANE_SANITIZE || "")
    && "the sound's figure is the plain build's: under the sanitizers the programs are several times slower";

test("over the bad link the sound runs with few gaps", { skip: why || false }, (t) => {
    if (sanitized) {
        console.log(`badnet skipped: ${sanitized}`);
        return t.skip(sanitized);
    }
    return overBadLink(async (learner) => {
        const seconds = Number(process.env.ZELVANE_BADNET_SOUND_SECONDS || 20);
        const figures = await soundGaps(learner, seconds);
        console.log(`badnet sound over ${seconds} s: ${JSON.stringify(figures)}`);
        assert.ok(figures.gaps <= MOST_GAPS_A_MINUTE, `${figures.gaps} gaps a minute`);
        assert.ok(figures.silentSeconds <= MOST_SILENCE_A_MINUTE_S, `${figures.silentSeconds} s of silence a minute`);
    });
});

// Ten pages, each its own session with its sound playing, lose the link for 10 s: each page
// returns (the same session, driven by that page alone) within 6 s of the link's return.
test("after a 10 s drop ten pages of ten return to their sessions within 6 s", { skip: why || false }, async () => {
    const PAGES = 10;
    const link = await BadLink.make();
    let server, browser;
    try {
        server = await classroom(link, ["--sessions", String(PAGES)]);
        browser = await Browser.start({ args: server.browserArgs, wrap: link.wrap("learner") });
        const tabs = [];
        // each the page of a learner's own browser
        for (let n = 0; n < PAGES; ++n) tabs.push(await browser.open(server.url, { apart: true }));
        await until("ten sessions", () => server.sessions().length === PAGES, 60000);
        const connected = (tab) => tab.eval("!!window.zelvane && window.zelvane.connected()");
        for (const tab of tabs) {
            await until("the page's first frame", async () => (await connected(tab)) && (await tab.framesDrawn()) > 0, 30000);
            await quickClick(tab, 5, 470); // the sound starts
        }
        await until("every page's sound", async () => {
            for (const tab of tabs) if ((await tab.eval("window.zelvane.sound().seconds")) < 1) return false;
            return true;
        }, 30000);

        link.down();
        await sleep(10000);
        const upAt = Date.now();
        link.up();
        const back = new Array(PAGES).fill(null);
        await until("every page back", async () => {
            await Promise.all(tabs.map(async (tab, i) => {
                if (back[i] === null && (await connected(tab))) back[i] = Date.now() - upAt;
            }));
            return back.every((ms) => ms !== null) || Date.now() - upAt > 20000;
        }, 25000, 100);
        console.log(`badnet returns after the link's return (ms): ${back.join(" ")}`);
        const said = await Promise.all(tabs.map((tab) => tab.eval(`document.getElementById("status").textContent`)));
        assert.equal(back.filter((ms) => ms !== null && ms <= 6000).length, PAGES,
            `returned after ${back.join(", ")} ms; the pages say: ${said.join(" | ")}`);
        assert.equal(server.sessions().length, PAGES, "no page started a new session");

        // each page drives a session of its own, and its frames come again
        const launchers = server.sessions().map((s) => s.launcher);
        const inLesson = () => launchers.filter((pid) => probe(pid, "running", "modtour", { check: false }) === 0);
        for (const [i, tab] of tabs.entries()) {
            const drawn = await tab.framesDrawn();
            await quickClick(tab, 325, 255);
            await until(`page ${i + 1}'s lesson`, () => inLesson().length === i + 1, 20000);
            await until(`page ${i + 1}'s lesson drawn`, async () => (await tab.framesDrawn()) > drawn, 20000);
        }
    } finally {
        await browser?.close();
        await server?.stop();
        server?.removeDir();
        link.close();
    }
});
