// The learner's name: asked once and kept in the browser, refused at the door when it holds a
// control character, and required where the room says so.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { Browser, WebServer, until } from "./browser.mjs";

const started = [];
after(async () => { for (const end of started.reverse()) await end(); });

async function serverWith(args) {
    const server = await WebServer.start(args);
    started.push(() => server.stop());
    return server;
}
async function browser() {
    const b = await Browser.start({ width: 900, height: 700 });
    started.push(() => b.close());
    return b;
}
const formShown = (tab) => tab.eval(`!!document.getElementById("name-form")`);
const note = (tab) => tab.eval(`document.getElementById("name-note")?.textContent ?? null`);
async function typeName(tab, text) {
    await tab.eval(`(() => { const i = document.getElementById("name-input"); i.value = ${JSON.stringify(text)};
        document.getElementById("name-start").click(); })()`);
}
const connected = (tab) => tab.eval("window.zelvane ? window.zelvane.connected() : false");

test("the page asks once, before any session, and the next visit starts at once", async () => {
    const server = await serverWith([]);
    const b = await browser();
    const tab = await b.open(server.url, { name: null });
    await until("the name form", () => formShown(tab));
    assert.equal(server.sessions().length, 0, "no session before the learner answered");
    await typeName(tab, "李华");
    await until("the session", () => connected(tab));
    assert.equal(await formShown(tab), false);
    assert.equal(await tab.eval(`localStorage.getItem("zelvane.name")`), "李华");
    // the next visit (a tab of its own: a reload would return to this tab's session)
    const next = await b.open(server.url, { name: null });
    await until("the next visit's session", async () => server.sessions().length === 2 && connected(next));
    assert.equal(await formShown(next), false, "not asked again");
    // a name of seventeen characters is not taken by the form
    await tab.eval(`localStorage.removeItem("zelvane.name")`);
    await tab.send("Page.reload");
    await until("the form again", () => formShown(tab));
    await typeName(tab, "一二三四五六七八九十一二三四五六七");
    assert.match(await note(tab), /最多１６个字/);
    assert.equal(await formShown(tab), true);
});

test("a name with a control character is refused at the door and asked for again", async () => {
    const server = await serverWith([]);
    const b = await browser();
    const tab = await b.open(server.url, { name: "Anna\u001b[2J" });
    await until("the form after the refusal", () => formShown(tab));
    assert.equal(await note(tab), "这个名字不能用，请换一个。");
    assert.equal(server.sessions().length, 0, "no session for a refused name");
    await typeName(tab, "Anna");
    await until("the session", () => connected(tab));
    // the page may be connected a moment before the server's log says the session started
    await until("the session in the server's log", () => server.sessions().length === 1);
    assert.equal(server.sessions().length, 1);
});

test("a room that requires names lets no one in without one", async () => {
    const server = await serverWith(["--names", "required"]);
    const b = await browser();
    const tab = await b.open(server.url, { name: "" }); // this browser left the name out before
    await until("the form", () => formShown(tab));
    assert.equal(await note(tab), "这个教室要求填写名字。");
    assert.equal(await tab.eval(`!!document.getElementById("name-skip")`), false, "no way to leave it out");
    await typeName(tab, "");
    assert.equal(await formShown(tab), true);
    await typeName(tab, "Ömer");
    await until("the session", () => connected(tab));
    // the teacher sees the name
    const t = await b.open(server.teacherUrl);
    await until("the name on the teacher's page", async () =>
        (await t.eval("window.zelvaneTeacher ? window.zelvaneTeacher.seats().map((s) => s.name) : []"))[0] === "Ömer");
});
