// The browser tests' tools: Debian's chromium, headless, driven through its DevTools protocol
// over a pipe, and zelvane-web started for each test on a free port.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const RUN_DIR = process.env.ZELVANE_RUN_DIR;
export const BIN_DIR = process.env.ZELVANE_BIN_DIR;
const CHROMIUM = process.env.ZELVANE_CHROMIUM || "/usr/bin/chromium";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Whatever this process started ends with it, however it ends (a failed test, a timeout's SIGTERM).
const started = new Set();
process.on("exit", () => {
    for (const end of started) end();
});
for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) process.on(signal, () => process.exit(128 + 15));
// A failed test may leave a server or a browser running whose pipes keep this process from ever
// ending; under the test runner they end once the file's last test has.
if (process.env.NODE_TEST_CONTEXT) {
    const { after } = await import("node:test");
    after(() => {
        for (const end of started) end();
    });
}

// Waits until test() gives something other than a false value, or fails after ms.
export async function until(what, test, ms = 10000, every = 20) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await test();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(every);
    }
}

// zelvane-web on a free port; its log lines kept, one per session start and end.
export class WebServer {
    // env: variables added to ours for the server (TMPDIR, to keep its sessions' folders apart);
    // wrap: the command it runs under (another host's network, say).
    static async start(args = [], env = {}, { wrap = [] } = {}) {
        const server = new WebServer();
        const command = [...wrap, join(RUN_DIR, "zelvane-web"), "--listen", "127.0.0.1:0", ...args];
        server.process = spawn(command[0], command.slice(1), {
            stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env },
        });
        const end = () => server.process.kill("SIGINT");
        started.add(end);
        server.process.once("exit", () => started.delete(end));
        server.log = "";
        server.process.stderr.on("data", (d) => {
            server.log += d;
            if (process.env.ZELVANE_WEB_LOG) process.stderr.write(d);
        });
        let out = "";
        server.process.stdout.on("data", (d) => { out += d; });
        const match = await until("the server's address", () => out.match(/(https?):\/\/([0-9.]+:\d+)\//));
        server.address = match[2];
        server.url = `${match[1]}://${server.address}/`;
        const teacher = await until("the teacher's address", () => out.match(/(https?:\/\/\S+\/teacher\?key=\S*)/));
        server.teacherUrl = teacher[1];
        server.out = () => out;
        server.serverName = (await until("the server's name", () => out.match(/server name (\S+)/)))[1];
        return server;
    }
    // The sessions started so far, each {number, dir, launcher}.
    sessions() {
        return [...this.log.matchAll(/session (\d+) started in (\S+) \(launcher (\d+)\)/g)].map((m) => ({
            number: Number(m[1]), dir: m[2], launcher: Number(m[3]),
        }));
    }
    ended(number) {
        const m = this.log.match(new RegExp(`session ${number} ended after [^\\n]*`));
        return m ? m[0] : null;
    }
    // every session ends at once (SIGTERM would drain them first)
    async stop() { await this.#end("SIGINT"); }
    // Killed at once, as a crash or the OOM killer ends it; resolves once it has been reaped.
    async kill() { await this.#end("SIGKILL"); }
    async #end(signal) {
        if (this.process.exitCode !== null || this.process.signalCode !== null) return;
        const done = new Promise((r) => this.process.once("exit", r));
        this.process.kill(signal);
        await done;
    }
}

// A headless chromium of its own (fresh profile), spoken to over --remote-debugging-pipe.
export class Browser {
    // env: more of the browser's environment (a fontconfig of the test's own, say); wrap: the
    // command it runs under.
    static async start({ width = 1300, height = 1040, env = {}, args: more = [], wrap = [] } = {}) {
        const b = new Browser();
        b.profile = mkdtempSync(join(tmpdir(), "zelvane-chromium-"));
        const args = [
            "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", `--user-data-dir=${b.profile}`,
            "--remote-debugging-pipe", `--window-size=${width},${height}`, "--autoplay-policy=no-user-gesture-required",
            "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
            "--disable-backgrounding-occluded-windows", ...more, "about:blank",
        ];
        if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
        b.process = spawn(wrap.length ? wrap[0] : CHROMIUM, wrap.length ? [...wrap.slice(1), CHROMIUM, ...args] : args, {
            stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], env: { ...process.env, ...env },
        });
        const end = () => {
            b.process.kill("SIGKILL");
            // the browser may still be writing its profile as it dies: tried again, and a remnant
            // in the temporary folder fails no test
            try { rmSync(b.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 50 }); } catch { }
        };
        started.add(end);
        b.process.once("exit", () => started.delete(end));
        b.process.stderr.on("data", (d) => { if (process.env.ZELVANE_CHROMIUM_LOG) process.stderr.write(d); });
        b.writer = b.process.stdio[3];
        b.reader = b.process.stdio[4];
        // a browser already ended (by the file's last test, say) answers nothing: no error of its
        // pipes outlives it
        for (const pipe of [b.writer, b.reader]) pipe.on("error", () => {});
        b.nextId = 1;
        b.pending = new Map();
        b.listeners = [];
        let buffered = Buffer.alloc(0);
        b.reader.on("data", (chunk) => {
            buffered = Buffer.concat([buffered, chunk]);
            for (let end; (end = buffered.indexOf(0)) >= 0;) {
                const message = JSON.parse(buffered.subarray(0, end).toString("utf8"));
                buffered = buffered.subarray(end + 1);
                b.dispatch(message);
            }
        });
        b.exited = new Promise((r) => b.process.once("exit", r));
        await b.send("Target.setDiscoverTargets", { discover: true });
        return b;
    }

    dispatch(message) {
        if (message.id !== undefined) {
            const p = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (!p) return;
            if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
            else p.resolve(message.result);
            return;
        }
        for (const l of this.listeners) l(message);
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            this.writer.write(JSON.stringify(message) + "\0");
        });
    }

    on(listener) { this.listeners.push(listener); }

    // A tab on url.  The learner's page asks for a name once per browser; unless told to let it
    // ask (name: null), the tab's browser has been told one already ("" : no name).  device:
    // {width, height, scale, touch} makes the tab that screen (touch: a phone's or a tablet's,
    // with touch events) before the page loads.  apart: the tab is another learner's browser, as
    // far as the page can tell: a window of its own, which stays visible and draws beside others,
    // with its own storage and connections (a browser opens one WebSocket at a time to a server).
    async open(url, { name = "", device = null, apart = false } = {}) {
        const browserContextId = apart ? (await this.send("Target.createBrowserContext")).browserContextId : undefined;
        const { targetId } = await this.send("Target.createTarget",
            { url: "about:blank", ...(apart ? { newWindow: true, browserContextId } : {}) });
        const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
        const tab = new Tab(this, targetId, sessionId);
        await tab.send("Page.enable");
        await tab.send("Runtime.enable");
        if (device) await tab.emulate(device);
        if (name !== null) {
            await tab.send("Page.addScriptToEvaluateOnNewDocument", {
                source: `try { if (localStorage.getItem("zelvane.name") === null)
                    localStorage.setItem("zelvane.name", ${JSON.stringify(name)}); } catch {}`,
            });
        }
        await tab.send("Page.navigate", { url });
        return tab;
    }

    async close() {
        try { await Promise.race([this.send("Browser.close"), sleep(2000)]); } catch { /* gone already */ }
        await Promise.race([this.exited, sleep(3000)]);
        if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill("SIGKILL");
        rmSync(this.profile, { recursive: true, force: true });
    }
}

export class Tab {
    constructor(browser, targetId, sessionId) {
        this.browser = browser;
        this.targetId = targetId;
        this.sessionId = sessionId;
    }
    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    async emulate({ width, height, scale = 1, touch = false }) {
        if (touch) await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
        await this.send("Emulation.setDeviceMetricsOverride",
            { width, height, deviceScaleFactor: scale, mobile: touch, screenWidth: width, screenHeight: height });
    }
    // Fingers on the picture: type is touchStart, touchMove, touchEnd or touchCancel, and each
    // finger [x, y] a screen pixel (its centre), numbered by its place in the list.
    async touch(type, fingers) {
        const touchPoints = [];
        for (const [i, [x, y]] of fingers.entries()) {
            const [px, py] = await this.pagePoint(x, y);
            touchPoints.push({ x: px, y: py, id: i, radiusX: 4, radiusY: 4, force: 1 });
        }
        await this.send("Input.dispatchTouchEvent", { type, touchPoints });
    }

    async eval(expression) {
        const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
        if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
        return r.result.value;
    }

    // Waits until the page has drawn a frame after the last n.
    async framesDrawn() { return this.eval("window.zelvane ? window.zelvane.framesDrawn() : 0"); }

    // The page point at the centre of screen pixel (x, y) of the picture.
    async pagePoint(x, y) {
        const box = await this.eval(`(() => { const r = document.getElementById("screen").getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()`);
        return [box[0] + (x + 0.5) * box[2] / 640, box[1] + (y + 0.5) * box[3] / 480];
    }
    // A mouse event at the centre of screen pixel (x, y); a move while the left button is held
    // says so, as a real mouse's does.
    async mouse(type, x, y, button = "left") {
        const [px, py] = await this.pagePoint(x, y);
        if (type === "mousePressed") this.held = true;
        if (type === "mouseReleased") this.held = false;
        await this.send("Input.dispatchMouseEvent", {
            type, x: px, y: py, button: type === "mouseMoved" ? (this.held ? "left" : "none") : button,
            buttons: this.held ? 1 : 0, clickCount: 1, pointerType: "mouse",
        });
    }
    async click(x, y) {
        await this.mouse("mouseMoved", x, y);
        await this.mouse("mousePressed", x, y);
        await this.mouse("mouseReleased", x, y);
    }
    // A key by its browser code (with the text it types, for printable keys).
    async key(code, key, text = undefined, modifiers = 0) {
        const virtualKey = KEY_CODES[code] ?? (key.length === 1 ? key.toUpperCase().charCodeAt(0) : 0);
        const base = { code, key, modifiers, windowsVirtualKeyCode: virtualKey };
        await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, ...base });
        await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...base });
    }
    async type(text) {
        for (const c of text) {
            const code = /[a-z]/i.test(c) ? `Key${c.toUpperCase()}`
                : /[0-9]/.test(c) ? `Digit${c}` : c === "." ? "Period" : null;
            if (!code) throw new Error(`no key for ${c}`);
            const shift = /[A-Z]/.test(c) ? 8 : 0;
            await this.key(code, c, c, shift);
        }
    }
    // The screenshot the page would save (no pointer), as {width, height, rgba: Buffer}.
    async screenPixels() {
        const v = await this.eval(`(async () => {
            const s = window.zelvane;
            const blob = await s.screenshot();
            const bitmap = await createImageBitmap(blob);
            const c = new OffscreenCanvas(bitmap.width, bitmap.height);
            const g = c.getContext("2d");
            g.drawImage(bitmap, 0, 0);
            const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
            let s2 = "";
            for (let i = 0; i < d.length; i += 0x8000) s2 += String.fromCharCode(...d.subarray(i, i + 0x8000));
            return { width: bitmap.width, height: bitmap.height, data: btoa(s2) };
        })()`);
        return { width: v.width, height: v.height, rgba: Buffer.from(v.data, "base64") };
    }
    // What the canvas shows now (the pointer included).
    async canvasPixels() {
        const v = await this.eval(`(() => {
            const c = document.getElementById("screen");
            const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
            let s = "";
            for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
            return { width: c.width, height: c.height, data: btoa(s) };
        })()`);
        return { width: v.width, height: v.height, rgba: Buffer.from(v.data, "base64") };
    }
    async close() { await this.browser.send("Target.closeTarget", { targetId: this.targetId }); }
}

const KEY_CODES = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9, F12: 123, Period: 190 };

// zelvane-drive's snapshot of a screen, as {width, height, rgba} through ImageMagick's reading of the PNG.
export function readPng(file) {
    const { execFileSync } = require_("node:child_process");
    const info = execFileSync("/usr/bin/identify", ["-format", "%w %h", file]).toString().split(" ").map(Number);
    const rgba = execFileSync("/usr/bin/convert", [file, "-depth", "8", "rgba:-"], { maxBuffer: 1 << 26 });
    return { width: info[0], height: info[1], rgba };
}
import { createRequire } from "node:module";
const require_ = createRequire(import.meta.url);

export function processAlive(pid) {
    try { process.kill(pid, 0); return true; } catch (e) { return e.code === "EPERM"; }
}
export function groupAlive(pgid) {
    try { process.kill(-pgid, 0); return true; } catch (e) { return e.code === "EPERM"; }
}
// The processes of a group that still run (zombies waiting to be reaped by init do not).
export function livingInGroup(pgid) {
    const { readdirSync } = require_("node:fs");
    const living = [];
    for (const name of readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue;
        let stat;
        try { stat = readFileSync(`/proc/${name}/stat`, "utf8"); } catch { continue; }
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        if (Number(fields[2]) === pgid && fields[0] !== "Z") living.push(Number(name));
    }
    return living;
}
export { existsSync, readFileSync };

// A stretch of network between the browser and the server, as a Wi-Fi access point is: it
// passes every connection through, and drop() cuts them all at once without a word to either end.
// It runs on a thread of its own: the probes block this one while they wait for an input that
// the relay must pass.
const RELAY = `
const net = require("node:net");
const { parentPort, workerData } = require("node:worker_threads");
const sockets = new Set();
const server = net.createServer((inside) => {
    const outside = net.connect(workerData.port, workerData.host);
    for (const [a, b] of [[inside, outside], [outside, inside]]) {
        a.setNoDelay(true);
        sockets.add(a);
        a.pipe(b);
        a.on("error", () => b.destroy());
        a.on("close", () => { sockets.delete(a); b.destroy(); });
    }
});
server.listen(0, "127.0.0.1", () => parentPort.postMessage(server.address().port));
parentPort.on("message", (what) => {
    if (what === "stall") { // the connections stay open and carry nothing more, as a dead link's
        for (const s of sockets) {
            s.unpipe();
            s.pause();
        }
        parentPort.postMessage("stalled");
        return;
    }
    for (const s of sockets) s.resetAndDestroy();
    if (what === "close") server.close(() => parentPort.postMessage("closed"));
    else parentPort.postMessage("dropped");
});
`;
export class Relay {
    static async start(address) {
        const { Worker } = require_("node:worker_threads");
        const r = new Relay();
        const [host, port] = address.split(":");
        r.worker = new Worker(RELAY, { eval: true, workerData: { host, port: Number(port) } });
        const listening = await new Promise((resolve) => r.worker.once("message", resolve));
        r.url = `http://127.0.0.1:${listening}/`;
        return r;
    }
    async tell(what) {
        const done = new Promise((resolve) => this.worker.once("message", resolve));
        this.worker.postMessage(what);
        await done;
    }
    drop() { return this.tell("drop"); }
    stall() { return this.tell("stall"); }
    async close() {
        await this.tell("close");
        await this.worker.terminate();
    }
}

// The learner, the probe and the pictures' comparison live beside this file.
export { Learner, probe, differences } from "./learner.mjs";
