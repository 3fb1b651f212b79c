// One learner at the page, for the browser tests: a server, a browser and a tab, with the session's
// launcher known; and web_probe, which reads and waits on that session's machine.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { statSync } from "node:fs";
import { join } from "node:path";
import { BIN_DIR, Browser, WebServer, until } from "./browser.mjs";

// The learner as the browser cases drive it.
// The page may be reached another way than straight from the server (url, a relay's).
export class Learner {
    // serverArgs and serverEnv: the options and added environment of the server started for this
    // learner alone (without server); args: the browser's own added options; wrap: the command the
    // browser runs under.
    static async start({ query = "", width, height, server, url, name = "", device, env, args, wrap,
                         serverArgs = [], serverEnv = {} } = {}) {
        const l = new Learner();
        l.ownServer = !server;
        l.server = server || (await WebServer.start(serverArgs, serverEnv));
        l.browser = await Browser.start({ width, height, env, args, wrap });
        try {
            const before = l.server.sessions().length;
            l.tab = await l.browser.open((url || l.server.url) + query, { name, device });
            const sessions = await until("the session",
                () => l.server.sessions().length > before && l.server.sessions(), 30000);
            l.session = sessions[sessions.length - 1];
            await l.settle();
        } catch (e) {
            // a learner that never got going leaves nothing running to hold the test file open
            await l.close().catch(() => {});
            throw e;
        }
        return l;
    }
    // The programs wait for input with the screen still, and the page shows that screen.  With
    // inputs, first waits until that many inputs since the last settle reached the machine.
    async settle(inputs = 0, quietMs = 40) {
        probe(this.session.launcher, "idle", String(quietMs), String(this.seq ?? 0), String(inputs));
        this.seq = Number(probe(this.session.launcher, "seq"));
        let last = -1, stableSince = Date.now();
        // a loaded machine (a suite's browsers starting together) may take many seconds to draw
        try {
            await until("the page's last frame", async () => {
                const n = await this.tab.framesDrawn();
                if (n !== last) { last = n; stableSince = Date.now(); }
                return n > 0 && Date.now() - stableSince >= 80;
            }, 30000);
        } catch (e) {
            // what the page and the server saw, for a case that fails here now and then
            const status = await this.tab.eval(`document.getElementById("status")?.textContent`).catch(() => "?");
            const page = await this.tab.eval(`JSON.stringify({ connected: window.zelvane?.connected(), ` +
                `visibility: document.visibilityState, focus: document.hasFocus() })`).catch(() => "?");
            const log = this.server.log.split("\n").slice(-12).join("\n");
            throw new Error(`${e.message} (frames drawn ${last}, changed ${Date.now() - stableSince} ms ago; ` +
                `the page's status "${status}", ${page}; the server's last words:\n${log})`);
        }
    }
    running(name) { return probe(this.session.launcher, "running", name, { check: false }) === 0; }
    mode() { return probe(this.session.launcher, "mode").trim(); }
    pointer() { return probe(this.session.launcher, "pointer").trim().split(" ").map(Number); }
    // A click as a person makes it: the button goes up only once a program has read it down.
    async click(x, y) {
        await this.tab.mouse("mouseMoved", x, y);
        const seq = Number(probe(this.session.launcher, "seq"));
        await this.tab.mouse("mousePressed", x, y);
        probe(this.session.launcher, "seen", String(seq), "1");
        this.seq = Number(probe(this.session.launcher, "seq"));
        await this.tab.mouse("mouseReleased", x, y);
        await this.settle(1);
    }
    // A tap of a finger, as a person makes it: lifted only once a program has seen it down.
    async tap(x, y) {
        const seq = Number(probe(this.session.launcher, "seq"));
        await this.tab.touch("touchStart", [[x, y]]);
        probe(this.session.launcher, "seen", String(seq), "1");
        this.seq = Number(probe(this.session.launcher, "seq"));
        await this.tab.touch("touchEnd", []);
        await this.settle(1);
    }
    // A finger put down, drawn along to each point in turn, and lifted there.
    async drag(points) {
        await this.tab.touch("touchStart", [points[0]]);
        await this.settle(1);
        for (const p of points.slice(1)) {
            await this.tab.touch("touchMove", [p]);
            await this.settle(1);
        }
        await this.tab.touch("touchEnd", []);
        await this.settle(1);
    }
    buttons() { return Number(probe(this.session.launcher, "buttons").trim()); }
    async key(code, key, text) { await this.tab.key(code, key, text); await this.settle(1); }
    async type(text) { await this.tab.type(text); await this.settle(text.length); }
    async mouse(type, x, y) { await this.tab.mouse(type, x, y); await this.settle(1); }
    async close() {
        await this.browser.close();
        if (this.ownServer) await this.server.stop();
    }
}

// What the page's speaker has had: {running, seconds, loud (seconds of it), mode}, the mode
// "chip" (the page's own), "rendered" (the server's, through the worklet) or "fallback".
export const soundOf = (learner) => learner.tab.eval("window.zelvane.sound()");

// Whether this build has the page's chip (it cannot be made without the network).
export function chipBuilt() {
    try { return statSync(process.env.ZELVANE_CHIP_WASM).size > 0; } catch { return false; }
}

// A click on the cover (beside the buttons) starts the sound: its figures once a second of it
// came and some of it was loud.
export async function aSecondOfSound(learner) {
    await learner.click(5, 470);
    return until("a second of sound", async () => {
        const s = await soundOf(learner);
        return s.seconds >= 1 && s.loud > 0 && s;
    });
}

// The page is a secure context, so the browser gives it a worklet, and its sound starts through it.
export async function expectSoundThroughTheWorklet(learner) {
    assert.equal(await learner.tab.eval("window.isSecureContext"), true, "a secure context");
    const worklet = "(() => { const c = new AudioContext(); const w = c.audioWorklet; c.close(); return w !== undefined; })()";
    assert.equal(await learner.tab.eval(worklet), true, "a worklet for it");
    const s = await aSecondOfSound(learner);
    assert.notEqual(s.mode, "fallback", JSON.stringify(s));
    assert.ok(s.loud > s.seconds / 4, JSON.stringify(s));
}

// The hash of a certificate's public key, as Chromium's --ignore-certificate-errors-spki-list
// takes it: the browser trusts that certificate as a school's machines trust their own CA.
export function spkiOf(certificate) {
    const publicKey = execFileSync("openssl", ["x509", "-pubkey", "-noout", "-in", certificate]);
    const der = execFileSync("openssl", ["pkey", "-pubin", "-outform", "der"], { input: publicKey });
    return execFileSync("openssl", ["dgst", "-sha256", "-binary"], { input: der }).toString("base64");
}

// Runs web_probe on a session's machine; its output, or with check false its exit status.
export function probe(pid, ...args) {
    let options = {};
    if (typeof args[args.length - 1] === "object") options = args.pop();
    const r = spawnSync(join(BIN_DIR, "web_probe"), [String(pid), ...args], { encoding: "utf8" });
    if (options.check === false) return r.status;
    if (r.status !== 0) throw new Error(`web_probe ${args.join(" ")}: ${r.stderr}`);
    return r.stdout;
}

// Pixels of two pictures that differ, as [x, y] (at most `limit` of them).
export function differences(a, b, limit = 20) {
    const out = [];
    if (a.width !== b.width || a.height !== b.height)
        return [["size", `${a.width}x${a.height} ${b.width}x${b.height}`]];
    for (let p = 0; p < a.width * a.height && out.length < limit; ++p)
        for (let c = 0; c < 3; ++c)
            if (a.rgba[p * 4 + c] !== b.rgba[p * 4 + c]) { out.push([p % a.width, Math.floor(p / a.width)]); break; }
    return out;
}
