// The teacher's page with three learners in the room: it follows their names, lessons and
// screens, shows their screens small as their pages show them, lets the teacher watch one
// without touching it and end one; without the key it says nothing, and the key is never logged.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { Browser, Learner, WebServer, probe, until } from "./browser.mjs";

const NAMES = ["王小明", "<img src=x onerror=window.hurt=1>".slice(0, 16), ""];
let server, learners = [], browser, teacher;

before(async () => {
    server = await WebServer.start();
    for (const name of NAMES) learners.push(await Learner.start({ server, name }));
    browser = await Browser.start({ width: 1300, height: 1000 });
    teacher = await browser.open(server.teacherUrl);
    await teacher.send("Network.enable");
    teacher.sent = [];
    browser.on((m) => {
        if (m.method === "Network.webSocketFrameSent" && m.sessionId === teacher.sessionId)
            teacher.sent.push(m.params.response);
    });
});
after(async () => {
    await browser?.close();
    for (const l of learners) await l.close();
    await server?.stop();
});

const seats = () => teacher.eval("window.zelvaneTeacher ? window.zelvaneTeacher.seats() : []");
const seatOf = async (learner) =>
    (await seats()).find((s) => s.seat === learner.session.number);

function get(path, headers = {}, method = "GET") {
    const [host, port] = server.address.split(":");
    return new Promise((resolve, reject) => {
        const request = http.request({ host, port, path, method, headers }, (response) => {
            let body = "";
            response.on("data", (d) => { body += d; });
            response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body }));
        });
        request.on("error", reject);
        request.end();
    });
}

test("names, lessons and screens follow the learners within two seconds", async () => {
    const shown = await until("three seats", async () => { const s = await seats(); return s.length === 3 && s; });
    for (const [i, learner] of learners.entries()) {
        const seat = shown.find((s) => s.seat === learner.session.number);
        assert.equal(seat.name, NAMES[i] || "（没有名字）", "the name as typed, as text");
        assert.equal(seat.place, "菜单");
    }
    assert.equal(await teacher.eval("document.querySelectorAll('#seats img').length"), 0, "no markup from a name");
    assert.equal(await teacher.eval("window.hurt"), undefined);

    const [first, second] = learners;
    await first.click(325, 255); // the demonstration
    let at = Date.now();
    await until("the demonstration on the teacher's page",
        async () => (await seatOf(first)).place === "教学篇：学会建模型　第 1/35 屏", 2000);
    await first.click(100, 100);
    await until("the next screen", async () => (await seatOf(first)).place === "教学篇：学会建模型　第 2/35 屏", 2000);
    await second.click(325, 175); // the tour of the editor
    await until("the second learner's lesson", async () => (await seatOf(second)).place.startsWith("教学篇：认识３ＤＳ"),
        2000);
    assert.ok(Date.now() - at < 10000);
    assert.match((await seatOf(first)).there, /^已学 \d/);
});

// The thumbnail a page's screenshot gives: each pixel the rounded average of a 4x4 block.
function shrink(picture) {
    const out = new Uint8Array(160 * 120 * 3);
    for (let ty = 0; ty < 120; ++ty)
        for (let tx = 0; tx < 160; ++tx)
            for (let c = 0; c < 3; ++c) {
                let sum = 0;
                for (let y = ty * 4; y < ty * 4 + 4; ++y)
                    for (let x = tx * 4; x < tx * 4 + 4; ++x) sum += picture.rgba[(y * 640 + x) * 4 + c];
                out[(ty * 160 + tx) * 3 + c] = Math.floor((sum + 8) / 16);
            }
    return out;
}

test("the thumbnails match the learners' canvases", async () => {
    for (const learner of learners) {
        await learner.settle();
        const expected = shrink(await learner.tab.screenPixels());
        await until(`seat ${learner.session.number}'s thumbnail`, async () => {
            const rgba = await teacher.eval(`window.zelvaneTeacher.thumbnail(${JSON.stringify(server.serverName)},
                ${learner.session.number})`);
            if (!rgba) return false;
            for (let p = 0; p < 160 * 120; ++p)
                for (let c = 0; c < 3; ++c) if (rgba[p * 4 + c] !== expected[p * 3 + c]) return false;
            return true;
        }, 4000);
    }
});

test("a still screen sends no thumbnail", async () => {
    const learner = learners[2];
    await learner.settle();
    await new Promise((r) => setTimeout(r, 1500));
    const before = (await seatOf(learner)).thumbnails;
    await new Promise((r) => setTimeout(r, 2500));
    assert.equal((await seatOf(learner)).thumbnails, before);
});

test("the watched screen is the learner's, and nothing from the teacher's page reaches the session", async () => {
    const learner = learners[0];
    const card = `#seats section[data-seat="${learner.session.number}"] canvas`;
    const box = await teacher.eval(`(() => { const r = document.querySelector('${card}').getBoundingClientRect();
        return [r.left + 40, r.top + 40]; })()`);
    await teacher.send("Input.dispatchMouseEvent", { type: "mousePressed", x: box[0], y: box[1], button: "left",
        clickCount: 1 });
    await teacher.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: box[0], y: box[1], button: "left",
        clickCount: 1 });
    await until("the watched screen", () => teacher.eval("window.zelvaneTeacher.watchFramesDrawn() > 0"));
    const sentBefore = teacher.sent.length;
    const seq = Number(probe(learner.session.launcher, "seq"));
    // clicks, a drag and keys all over the watched screen
    const at = await teacher.eval(`(() => { const r = document.getElementById("watch-screen").getBoundingClientRect();
        return [r.left, r.top]; })()`);
    for (const [x, y] of [[100, 100], [325, 255], [600, 400]]) {
        for (const type of ["mouseMoved", "mousePressed", "mouseReleased"])
            await teacher.send("Input.dispatchMouseEvent", { type, x: at[0] + x, y: at[1] + y, button: "left",
                clickCount: 1 });
    }
    for (const key of [["Escape", 27], ["Enter", 13], ["KeyA", 65]])
        await teacher.send("Input.dispatchKeyEvent", { type: "rawKeyDown", code: key[0], windowsVirtualKeyCode: key[1] });
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(Number(probe(learner.session.launcher, "seq")), seq, "no input reached the machine");
    assert.ok(learner.running("modtour"), "the lesson goes on");
    // the watching socket said nothing but "drawn" ('A')
    const words = teacher.sent.map((f) => f.payloadData);
    assert.ok(words.length > 0);
    for (const word of words) assert.equal(word, "QQ==", "only the drawn word");
    // and the picture is the learner's, pixel for pixel
    const watched = await teacher.eval(`(async () => {
        const blob = await window.zelvaneTeacher.watchScreen().screenshot();
        const bitmap = await createImageBitmap(blob);
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        c.getContext("2d").drawImage(bitmap, 0, 0);
        return Array.from(c.getContext("2d").getImageData(0, 0, 640, 480).data.filter((_, i) => i % 97 === 0));
    })()`);
    const own = await learner.tab.screenPixels();
    assert.deepEqual(watched, Array.from(own.rgba.filter((_, i) => i % 97 === 0)));
    await teacher.eval(`document.getElementById("watch-close").click()`);
});

test("the teacher ends a session and its page says so", async () => {
    const learner = learners[2];
    const button = `#seats section[data-seat="${learner.session.number}"] .end`;
    await teacher.eval(`document.querySelector('${button}').click()`);
    assert.equal((await seatOf(learner)).thumbnails >= 0, true);
    await teacher.eval(`document.querySelector('${button}').click()`); // once more: sure
    await until("the learner's page", async () =>
        (await learner.tab.eval(`document.getElementById("status").textContent`)) === "老师结束了本课。");
    await until("the session's end", () => server.ended(learner.session.number));
    assert.match(server.ended(learner.session.number), /ended by the teacher/);
    await until("two seats left", async () => (await seats()).length === 2);
    assert.equal(await learner.tab.eval(`document.getElementById("again").hidden`), false);
});

test("without the key the teacher's addresses answer 403 and nothing else", async () => {
    const key = new URL(server.teacherUrl).searchParams.get("key");
    const wrong = key.slice(0, -1) + (key.endsWith("0") ? "1" : "0");
    for (const [path, headers, method] of [
        ["/teacher", {}], [`/teacher?key=${wrong}`, {}], ["/teacher/", {}], ["/teacher/main.js", {}],
        ["/teacher/results.csv", {}], [`/teacher/`, { Cookie: `zelvane_teacher=${wrong}` }],
        ["/teacher/end?seat=1", {}, "POST"], ["/teacher/nothing", {}],
        ["/teacher/ws", { Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
            "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==" }],
    ]) {
        const r = await get(path, headers, method);
        assert.equal(r.status, 403, path);
        assert.equal(r.body, "", path);
        assert.equal(r.headers["set-cookie"], undefined, path);
    }
    const right = await get(`/teacher?key=${key}`);
    assert.equal(right.status, 303);
    assert.equal(right.headers.location, "/teacher/");
    const cookie = right.headers["set-cookie"][0];
    assert.match(cookie, /HttpOnly/);
    assert.match(cookie, /SameSite=Strict/);
    const page = await get("/teacher/", { Cookie: cookie.split(";")[0] });
    assert.equal(page.status, 200);
    assert.match(page.body, /教师页面/);
    // another site's page cannot end a session even with the cookie
    const forged = await get(`/teacher/end?seat=${learners[0].session.number}`,
        { Cookie: cookie.split(";")[0], Origin: "http://elsewhere.example" }, "POST");
    assert.equal(forged.status, 403);
    assert.ok(learners[0].running("tutorix"));
});

test("the key is printed once and never logged", async () => {
    const key = new URL(server.teacherUrl).searchParams.get("key");
    assert.match(key, /^[0-9a-f]{32}$/);
    assert.equal(server.out().split(key).length - 1, 1, "once, with the teacher's address");
    assert.equal(server.log.includes(key), false);
    // nor the learners' names
    assert.equal(server.log.includes(NAMES[0]), false);
});

test("a watching socket that says anything but 'drawn' is closed and the session never hears it", async () => {
    const learner = learners[0];
    const seq = Number(probe(learner.session.launcher, "seq"));
    const closed = await teacher.eval(`new Promise((resolve) => {
        const ws = new WebSocket(\`ws://\${location.host}/teacher/watch?seat=${learner.session.number}\`);
        ws.binaryType = "arraybuffer";
        ws.onopen = () => {
            ws.send(new Uint8Array([0x4B, 0x1B, 0x01]).buffer); // Esc, as a learner's page sends it
            ws.send(new Uint8Array([0x44, 0, 100, 0, 100, 0]).buffer); // a press
        };
        ws.onclose = (event) => resolve(event.code);
    })`);
    assert.equal(closed, 1008);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(Number(probe(learner.session.launcher, "seq")), seq, "no input reached the machine");
    assert.ok(learner.running("modtour"), "the lesson goes on");
});
