// The web front's figures, printed as BENCH lines beside a reference of the same run:
//   bytes a second from the server to the page while the menu is still (after the first frame,
//   the page's sound not started), at the menu with its song playing,
//   during the demonstration's page turns (the pictures apart from the sound, which stands beside
//   the same sound before deflate) and during the animation; the time from opening the
//   page to the menu drawn in it, beside zelvane-drive's start to the menu settled; and the time
//   from a pointer move to the canvas that shows it, beside one frame at 60 Hz.
// The bytes are counted on the wire, by a relay between the browser and the server, so they
// are what permessage-deflate made of the messages; the relay undoes the deflate to tell the
// pictures from the sound.
import { execFileSync, spawn } from "node:child_process";
import readline from "node:readline";
import { join } from "node:path";
import { Browser, Learner, RUN_DIR, WebServer, sleep, until } from "../../tests/fronts/web/browser.mjs";

// The relay, in a process of its own, counting what flows to the browser by kind of message.
async function relay(target) {
    const child = spawn(process.execPath, [new URL("./relay.mjs", import.meta.url).pathname, target],
        { stdio: ["pipe", "pipe", "inherit"] });
    const lines = [];
    let waiting = null;
    readline.createInterface({ input: child.stdout }).on("line", (line) => {
        if (waiting) { const w = waiting; waiting = null; w(line); } else lines.push(line);
    });
    const next = () => new Promise((resolve) => { if (lines.length) resolve(lines.shift()); else waiting = resolve; });
    const port = (await next()).split(" ")[1];
    return {
        url: `http://127.0.0.1:${port}/`,
        async counts() { child.stdin.write("\n"); return JSON.parse(await next()); },
        close() { child.stdin.end(); },
    };
}

const NONE = { wire: 0, inflated: 0, messages: 0, first: 0 };

// What reached the page over `ms` (at least; `during` runs first), a second's worth: the total
// on the wire, and each kind of message's wire and inflated bytes and count.
async function rate(counter, ms, during = async () => {}) {
    const start = await counter.counts(), t0 = Date.now();
    await during();
    const left = ms - (Date.now() - t0);
    if (left > 0) await sleep(left);
    const end = await counter.counts();
    const seconds = (Date.now() - t0) / 1000;
    const kind = (name) => {
        const a = start.kinds[name] ?? NONE, b = end.kinds[name] ?? NONE;
        return { wire: (b.wire - a.wire) / seconds, inflated: (b.inflated - a.inflated) / seconds,
                 messages: (b.messages - a.messages) / seconds, first: b.first };
    };
    return { total: (end.total - start.total) / seconds, seconds, pictures: kind("F"), sound: kind("S") };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const bench = (name, value, unit, ref, refUnit, what) =>
    console.log(`BENCH ${name} ${value.toFixed(2)} ${unit} ${ref.toFixed(2)} ${refUnit} ${(value / ref).toFixed(4)}`
                + ` ${what}`);
// the sound as it went, beside the same sound before deflate
const soundLine = (name, r, what) =>
    bench(name, r.sound.wire, "B/s", r.sound.inflated, "B/s", `${what}, beside the same sound before deflate`);

const server = await WebServer.start();
const counter = await relay(server.address);
const raw12 = 640 * 480 * 60, raw13 = 320 * 200 * 60; // the picture uncompressed, 60 times a second
try {
    // Page load to the menu drawn, five times, each in a fresh browser.
    const loads = [];
    for (let i = 0; i < 5; ++i) {
        const browser = await Browser.start();
        const tab = await browser.open(counter.url);
        // measured in the page, from its navigation's start to the display refresh that shows the menu
        await until("the page's script",
            () => tab.eval("document.readyState !== 'loading' && !!window.zelvane"), 10000, 2);
        loads.push(await tab.eval(`new Promise((resolve) => {
            const c = document.getElementById("screen");
            const look = () => {
                const p = c.getContext("2d").getImageData(210, 175, 1, 1).data;
                if (window.zelvane.framesDrawn() > 0 && p[0] > 150 && p[1] > 150) resolve(performance.now());
                else requestAnimationFrame(look);
            };
            look();
        })`));
        await browser.close();
    }
    const drives = [];
    for (let i = 0; i < 5; ++i) {
        const t0 = Date.now();
        execFileSync(join(RUN_DIR, "zelvane-drive"), ["-C", RUN_DIR, "--speed", "real", "-e", "idle", "-e", "key Esc",
            "-e", "exit 0", "--", "./tutorix"], { stdio: "ignore" });
        drives.push(Date.now() - t0);
    }
    bench("web_load_to_menu", median(loads), "ms", median(drives), "ms",
          "zelvane-drive: start to the menu settled and ended");

    const learner = await Learner.start({ server: { ...server, url: counter.url, sessions: () => server.sessions() } });
    const still = (await rate(counter, 3000)).total;
    bench("web_menu_still", still, "B/s", raw12, "B/s", "the 640x480 picture uncompressed at 60 Hz");
    await learner.click(5, 470); // beside the buttons: starts the page's sound, and the song plays on
    await until("the sound", async () => (await learner.tab.eval("window.zelvane.sound().received")) > 0);
    const music = (await rate(counter, 3000)).total;
    bench("web_menu_with_sound", music, "B/s", 24858, "B/s", "the page's sound uncompressed (8-bit, 24858 Hz)");

    // Input to the canvas: from a pointer move reaching the page to the display refresh that
    // shows the pointer there.
    await learner.tab.eval(`document.getElementById("screen").addEventListener("pointermove",
        () => { window.benchMoveAt = performance.now(); }, true)`);
    const lags = [];
    for (let i = 0; i < 20; ++i) {
        const before = await learner.tab.framesDrawn();
        await learner.tab.mouse("mouseMoved", 100 + (i % 2) * 200, 100 + i * 10);
        lags.push(await learner.tab.eval(`new Promise((resolve) => {
            const check = () => window.zelvane.framesDrawn() > ${before}
                ? resolve(window.zelvane.lastDrawnAt() - window.benchMoveAt) : requestAnimationFrame(check);
            check();
        })`));
        await sleep(50);
    }
    bench("web_input_to_canvas", median(lags), "ms", 16.67, "ms", "one frame at 60 Hz, not measured");

    await learner.click(325, 255); // the demonstration
    // each click turns a page once the last turn has settled, a second apart
    const turns = await rate(counter, 0, async () => {
        for (let i = 0; i < 6; ++i) {
            const t = Date.now();
            await learner.click(100, 100);
            await sleep(Math.max(0, 1000 - (Date.now() - t)));
        }
    });
    bench("web_page_turns_pictures", turns.pictures.wire, "B/s", raw12, "B/s",
          "the 640x480 picture uncompressed at 60 Hz, a turn a second");
    soundLine("web_page_turns_sound", turns, "the sound during the same turns");
    await learner.tab.key("Escape", "Escape");
    await until("the menu", () => !learner.running("modtour"));
    await learner.settle();
    await learner.tab.close();
    await learner.browser.close();

    // The animation: the hands-on road to the player, then 6 s of playback.
    const player = await Learner.start({ server: { ...server, url: counter.url, sessions: () => server.sessions() } });
    await player.click(320, 335);
    for (let n = 0; n < 7; ++n) await player.click(320, 300);
    for (const [x0, y0, x1, y1] of [[100, 250, 200, 350], [200, 300, 200, 250]]) {
        await player.mouse("mouseMoved", x0, y0);
        await player.mouse("mousePressed", x0, y0);
        await player.mouse("mouseMoved", x1, y1);
        await player.mouse("mouseReleased", x1, y1);
    }
    for (let n = 0; n < 3; ++n) await player.click(320, 300);
    await until("the player", () => player.running("animview"), 20000);
    await player.settle();
    await player.tab.click(300, 160);
    await until("the animation", () => player.mode() === "13");
    await sleep(500);
    const fli = (await rate(counter, 6000)).total;
    bench("web_animation", fli, "B/s", raw13, "B/s", "the 320x200 picture uncompressed at 60 Hz, sound on");
    await player.tab.key("Escape", "Escape");
    await player.browser.close();
} finally {
    counter.close();
    await server.stop();
}
