// The web front's figures, printed as BENCH lines, each beside a reference measured in the same
// run:
//   bytes a second from the server to the page while the menu is still (after the first frame,
//   the page's sound not started), and at the menu with its song playing, beside the whole menu
//   picture (as a reloaded page gets it) sent once a second; the pictures during the demonstration's
//   page turns, beside a whole picture for every turn, and the sound apart from them; the
//   pictures and the sound during the animation; the time from opening the page to the menu
//   drawn in it, beside zelvane-drive's start to the menu settled; and the time from a pointer
//   move to the canvas that shows it, beside the page's next display refresh after that move.
// The bytes are counted on the wire, by a relay between the browser and the server, so they
// are what permessage-deflate made of the messages; the relay undoes the deflate to tell the
// pictures from the sound, and each sound figure stands beside the same sound before deflate.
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
    console.log(ref > 0
        ? `BENCH ${name} ${value.toFixed(2)} ${unit} ${ref.toFixed(2)} ${refUnit} ${(value / ref).toFixed(4)} ${what}`
        : `BENCH ${name} ${value.toFixed(2)} ${unit} - - - ${what} (its reference was nothing)`);
// the sound as it went, beside the same sound before deflate
const soundLine = (name, r, what) =>
    bench(name, r.sound.wire, "B/s", r.sound.inflated, "B/s", `${what}, beside the same sound before deflate`);

const server = await WebServer.start();
const counter = await relay(server.address);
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

    const learner = await Learner.start({ server, url: counter.url });
    // the page reloaded at the menu returns to its session, whose first frame is the whole menu:
    // the size of a whole picture on the wire, the anchor of the pictures' figures
    await learner.tab.eval("window.benchReloaded = true");
    await learner.tab.send("Page.reload", {});
    await until("the page again", async () => {
        try {
            return await learner.tab.eval("!window.benchReloaded && !!window.zelvane && window.zelvane.framesDrawn() > 0");
        } catch { return false; }
    });
    await learner.settle();
    const whole = (await counter.counts()).kinds.F.first;
    const still = await rate(counter, 3000);
    bench("web_menu_still", still.total, "B/s", whole, "B/s", "the whole menu picture as it goes on the wire, once a second");
    await learner.click(5, 470); // beside the buttons: starts the page's sound, and the song plays on
    await until("the sound", async () => (await learner.tab.eval("window.zelvane.sound().received")) > 0);
    const music = await rate(counter, 3000);
    bench("web_menu_with_sound", music.total, "B/s", whole, "B/s",
          "the whole menu picture as it goes on the wire, once a second");
    soundLine("web_menu_sound", music, "the song at the menu");

    // Input to the canvas: from a pointer move reaching the page to the display refresh that
    // shows the pointer there, beside the first display refresh after the move (the soonest the
    // page could show anything), taken on the same moves.
    await learner.tab.eval(`document.getElementById("screen").addEventListener("pointermove", () => {
        const at = performance.now();
        window.benchMoveAt = at;
        requestAnimationFrame(() => { window.benchRefreshLag = performance.now() - at; });
    }, true)`);
    const lags = [], refreshes = [];
    for (let i = 0; i < 20; ++i) {
        const before = await learner.tab.framesDrawn();
        await learner.tab.eval("window.benchRefreshLag = undefined");
        await learner.tab.mouse("mouseMoved", 100 + (i % 2) * 200, 100 + i * 10);
        const [lag, refresh] = await learner.tab.eval(`new Promise((resolve) => {
            const check = () => window.zelvane.framesDrawn() > ${before} && window.benchRefreshLag !== undefined
                ? resolve([window.zelvane.lastDrawnAt() - window.benchMoveAt, window.benchRefreshLag])
                : requestAnimationFrame(check);
            check();
        })`);
        lags.push(lag);
        refreshes.push(refresh);
        await sleep(50);
    }
    bench("web_input_to_canvas", median(lags), "ms", median(refreshes), "ms",
          "the page's next display refresh after the same moves");

    await learner.click(325, 255); // the demonstration
    await sleep(1000);
    // each click turns a page once the last turn has settled, a second apart
    const turnCount = 6;
    const turns = await rate(counter, 0, async () => {
        for (let i = 0; i < turnCount; ++i) {
            const t = Date.now();
            await learner.click(100, 100);
            await sleep(Math.max(0, 1000 - (Date.now() - t)));
        }
    });
    bench("web_page_turns_pictures", turns.pictures.wire, "B/s", whole * turnCount / turns.seconds, "B/s",
          "the whole menu picture as it goes on the wire, once for every turn");
    soundLine("web_page_turns_sound", turns, "the sound during the same turns");
    await learner.tab.key("Escape", "Escape");
    await until("the menu", () => !learner.running("modtour"));
    await learner.settle();
    await learner.tab.close();
    await learner.browser.close();

    // The animation: the hands-on road to the player, then 6 s of playback.
    const player = await Learner.start({ server, url: counter.url });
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
    const fli = await rate(counter, 6000);
    bench("web_animation_pictures", fli.pictures.wire, "B/s", fli.pictures.inflated, "B/s",
          `the same ${fli.pictures.messages.toFixed(1)} pictures a second before deflate`);
    soundLine("web_animation_sound", fli, "the sound during the animation");
    await player.tab.key("Escape", "Escape");
    await player.browser.close();
} finally {
    counter.close();
    await server.stop();
}
