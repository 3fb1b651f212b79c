// --admin-listen: the room's figures on an address of their own, and off the learners' port.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { WebServer, until } from "./browser.mjs";

let server, admin;
before(async () => {
    server = await WebServer.start(["--admin-listen", "127.0.0.1:0"]);
    admin = (await until("the admin address", () => server.out().match(/status and metrics on http:\/\/([0-9.:]+)\//)))[1];
});
after(async () => { await server?.stop(); });

function get(address, path) {
    const [host, port] = address.split(":");
    return new Promise((resolve, reject) => {
        http.get({ host, port, path }, (response) => {
            let body = "";
            response.on("data", (d) => { body += d; });
            response.on("end", () => resolve({ status: response.statusCode, body }));
        }).on("error", reject);
    });
}

test("the figures answer on the admin address alone; the learners' port keeps its page and health", async () => {
    const status = await get(admin, "/status");
    assert.equal(status.status, 200);
    assert.equal(JSON.parse(status.body).sessions, 0);
    assert.equal((await get(server.address, "/status")).status, 404);
    assert.equal((await get(server.address, "/healthz")).status, 200);
    assert.equal((await get(server.address, "/")).status, 200);
    // the admin address serves neither the page nor the teacher's
    for (const path of ["/", "/index.html", "/main.js", "/teacher", "/ws"])
        assert.equal((await get(admin, path)).status, 404, path);
});
