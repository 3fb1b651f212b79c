// What the server answers over plain HTTP: the page's compiled-in files and nothing from the
// file system, its health, and a session's socket upgraded with permessage-deflate.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { WebServer, until } from "./browser.mjs";

let server;
before(async () => { server = await WebServer.start(); });
after(async () => { await server?.stop(); });

function get(path, method = "GET") {
    const [host, port] = server.address.split(":");
    return new Promise((resolve, reject) => {
        const request = http.request({ host, port, path, method }, (response) => {
            let body = "";
            response.on("data", (d) => { body += d; });
            response.on("end", () =>
                resolve({ status: response.statusCode, type: response.headers["content-type"], body }));
        });
        request.on("error", reject);
        request.end();
    });
}

test("the page and its modules are served with their types", async () => {
    for (const [path, type] of [["/", "text/html"], ["/index.html", "text/html"], ["/main.js", "text/javascript"],
        ["/keys.js", "text/javascript"], ["/audio-worklet.js", "text/javascript"], ["/style.css", "text/css"]]) {
        const r = await get(path);
        assert.equal(r.status, 200, path);
        assert.ok(r.type.startsWith(type), `${path}: ${r.type}`);
    }
    const keys = await get("/keys.js");
    assert.match(keys.body, /KeyA: \[0x1E61, 0x1E41, 0x1E41, 0x1E61, 0x1E01/, "the machine's key table, generated");
    assert.match(keys.body, /Escape: \[0x011B/);
});

test("no other path reaches anything, least of all the file system", async () => {
    for (const path of ["/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/hzk16", "/cover.dat", "/tutorix",
        "//etc/passwd", "/index.html/", "/main.js%00", "/page/main.js"]) {
        const r = await get(path);
        assert.equal(r.status, 404, path);
    }
    assert.equal((await get("/", "POST")).status, 405);
    assert.equal(server.sessions().length, 0, "no request started a session");
});

test("/healthz says the server is alive", async () => {
    const r = await get("/healthz");
    assert.equal(r.status, 200);
    const health = JSON.parse(r.body);
    assert.equal(health.alive, true);
    assert.equal(health.ready, true);
    assert.equal(health.sessions, 0);
});

test("a session's socket is compressed with permessage-deflate, and closing it ends the session", async () => {
    const [host, port] = server.address.split(":");
    const headers = await new Promise((resolve, reject) => {
        const request = http.request({ host, port, path: "/ws", headers: {
            Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
            "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Extensions": "permessage-deflate",
        } });
        request.on("upgrade", (response, socket) => {
            resolve(response.headers);
            socket.end(Buffer.from([0x88, 0x80, 0, 0, 0, 0])); // a close frame, masked, without a reason
        });
        request.on("response", (response) => reject(new Error(`no upgrade: ${response.statusCode}`)));
        request.on("error", reject);
        request.end();
    });
    assert.match(headers["sec-websocket-extensions"] ?? "", /permessage-deflate/);
    await until("the session's end", () => server.sessions().length === 1 && server.ended(1));
});
