// A classroom set up as docs/deploy.md says: a certificate made by the command the docs give,
// nginx or HAProxy configured by deploy/'s own file (only its paths and ports moved into a
// folder of the test's), two zelvane-web servers behind it, and Chromium on another machine's
// name (classroom.test, mapped to loopback) that trusts the certificate.  The page is a secure
// context and its sound starts; a learner who types http:// is sent on to https.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { request as httpsRequest } from "node:https";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { WebServer, sleep, until } from "../fronts/web/browser.mjs";
import { Learner, expectSoundThroughTheWorklet, spkiOf } from "../fronts/web/learner.mjs";

const SOURCE = fileURLToPath(new URL("../..", import.meta.url));
const NAME = "classroom.test";

const installed = (program) => spawnSync("sh", ["-c", `command -v ${program}`]).status === 0;

async function freePort() {
    const server = createServer();
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    const { port } = server.address();
    await new Promise((r) => server.close(r));
    return port;
}

// The docs' own commands, run in dir for the test's name: the certificate, and the one file
// HAProxy reads.
function certificateAsTheDocsSay(dir) {
    const docs = readFileSync(join(SOURCE, "docs", "deploy.md"), "utf8");
    const block = docs.match(/^ *(openssl req -x509(?:[^\n]*\\\n)*[^\n]*)$/m);
    assert.ok(block, "docs/deploy.md gives the openssl command");
    const made = block[1].replace(/\\\n\s*/g, " ").replaceAll("classroom.school.example", NAME);
    execFileSync("sh", ["-c", made], { cwd: dir, stdio: "ignore" });
    // a browser takes a certificate for the name in its subjectAltName alone
    const checked = execFileSync("openssl", ["x509", "-noout", "-checkhost", NAME, "-in", join(dir, "zelvane.crt")]);
    assert.match(checked.toString(), /does match/, `the certificate is for ${NAME}`);
    const joined = docs.match(/`(cat zelvane\.crt zelvane\.key > zelvane\.pem)`/);
    assert.ok(joined, "docs/deploy.md says how to join them for HAProxy");
    execFileSync("sh", ["-c", joined[1]], { cwd: dir });
}

// deploy/'s file for the balancer, its servers, ports and paths moved to the test's.
function configured(balancer, dir, ports) {
    const file = balancer === "nginx" ? join("nginx", "zelvane.conf") : join("haproxy", "zelvane.cfg");
    let text = readFileSync(join(SOURCE, "deploy", file), "utf8")
        .replaceAll("10.0.0.11:8080", `127.0.0.1:${ports.a}`)
        .replaceAll("10.0.0.12:8080", `127.0.0.1:${ports.b}`)
        .replaceAll("/etc/ssl/zelvane/", `${dir}/`)
        .replaceAll("/var/log/nginx/", `${dir}/`);
    if (balancer === "nginx") {
        text = text.replace("listen 80;", `listen 127.0.0.1:${ports.plain};`)
            .replace("listen 443 ssl;", `listen 127.0.0.1:${ports.secure} ssl;`);
        writeFileSync(join(dir, "site.conf"), text);
        const temp = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
            .map((kind) => `  ${kind}_temp_path ${dir}/${kind};`).join("\n");
        writeFileSync(join(dir, "nginx.conf"), `worker_processes 1;\npid ${dir}/nginx.pid;\nerror_log ${dir}/error.log;
events { worker_connections 256; }\nhttp {\n${temp}\n  access_log ${dir}/access.log;\n  include ${dir}/site.conf;\n}\n`);
        return ["nginx", ["-p", dir, "-c", join(dir, "nginx.conf"), "-g", "daemon off; master_process off;"]];
    }
    text = text.replace("bind :80", `bind 127.0.0.1:${ports.plain}`).replace("bind :443", `bind 127.0.0.1:${ports.secure}`);
    writeFileSync(join(dir, "haproxy.cfg"), text);
    return ["haproxy", ["-db", "-f", join(dir, "haproxy.cfg")]];
}

// One request to the balancer on loopback as the learners' browsers make it to the name.
function get(secure, port, path) {
    return new Promise((resolve) => {
        const options = { host: "127.0.0.1", port, path, headers: { Host: secure ? `${NAME}:${port}` : NAME },
            servername: NAME, rejectUnauthorized: false, timeout: 3000 };
        const r = (secure ? httpsRequest : httpRequest)(options, (answer) => {
            answer.resume();
            answer.on("end", () => resolve({ status: answer.statusCode, location: answer.headers.location }));
        });
        r.on("error", () => resolve({ status: 0 }));
        r.on("timeout", () => r.destroy());
        r.end();
    });
}

async function classroomBehind(t, balancer) {
    if (!installed(balancer)) return t.skip(`${balancer} is not installed (scripts/packages.d names it)`);
    const dir = mkdtempSync(join(tmpdir(), `zelvane-${balancer}-tls-`));
    const servers = [];
    let front = null, learner = null, log = "";
    try {
        certificateAsTheDocsSay(dir);
        for (const name of ["zelvane-a", "zelvane-b"])
            servers.push(await WebServer.start(["--sessions", "1", "--name", name, "--host", NAME]));
        const ports = { a: servers[0].address.split(":")[1], b: servers[1].address.split(":")[1],
            plain: await freePort(), secure: await freePort() };
        const [program, args] = configured(balancer, dir, ports);
        front = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
        front.stdout.on("data", (d) => { log += d; });
        front.stderr.on("data", (d) => { log += d; });
        const exited = new Promise((r) => front.once("exit", r));
        await until(`${balancer} over https`, async () => (await get(true, ports.secure, "/healthz")).status === 200,
            10000, 50).catch((e) => { throw new Error(`${e.message}\n${log}`); });

        // on its real ports http://NAME/ is sent to https://NAME/
        assert.deepEqual(await get(false, ports.plain, "/"), { status: 301, location: `https://${NAME}/` });

        // the room as the learner's session sees it: on whichever server the balancer chose
        const room = { sessions: () => servers.flatMap((s) => s.sessions()) };
        learner = await Learner.start({
            server: room, url: `https://${NAME}:${ports.secure}/`,
            args: [`--host-resolver-rules=MAP ${NAME} 127.0.0.1`,
                `--ignore-certificate-errors-spki-list=${spkiOf(join(dir, "zelvane.crt"))}`],
        });
        await expectSoundThroughTheWorklet(learner);
        assert.equal(await learner.tab.eval(`document.getElementById("sound").textContent`), "声音：开");
        front.kill("SIGTERM");
        await Promise.race([exited, sleep(5000)]);
    } finally {
        if (learner) await learner.close();
        if (front && front.exitCode === null && front.signalCode === null) front.kill("SIGKILL");
        for (const s of servers) await s.stop();
        rmSync(dir, { recursive: true, force: true });
    }
}

test("nginx set up from deploy/ gives a page on another name its sound over https", (t) => classroomBehind(t, "nginx"));
test("HAProxy set up from deploy/ gives a page on another name its sound over https", (t) =>
    classroomBehind(t, "haproxy"));
