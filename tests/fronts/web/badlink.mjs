// A school's bad link between a browser and the server, made of network namespaces of the test's
// own: the server's host and the learner's host, each a veth into a middle host whose two
// bridges are joined by a VDE hub and a wirefilter that delays every packet both ways (this kernel
// has no netem); nftables on both hosts loses some of what arrives, or all of it while the link
// is down.  Nothing here leaves the namespaces: the two hosts have documentation addresses.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { sleep } from "./browser.mjs";

export const SERVER_ADDRESS = "192.0.2.1";
const LEARNER_ADDRESS = "192.0.2.2";

function run(...args) {
    return execFileSync(args[0], args.slice(1), { stdio: ["ignore", "pipe", "pipe"] }).toString();
}
function has(program) {
    try {
        run("sh", "-c", `command -v ${program}`);
        return true;
    } catch {
        return false;
    }
}

// Why the link cannot be made here, or null when it can.
export function whyNoBadLink() {
    if (!process.getuid || process.getuid() !== 0) return "network namespaces need root";
    for (const program of ["ip", "nsenter", "nft", "vde_switch", "wirefilter"])
        if (!has(program)) return `${program} is not installed`;
    const probe = `zbq${process.pid}`;
    try {
        run("ip", "netns", "add", probe);
        run("ip", "netns", "del", probe);
    } catch (e) {
        return `no network namespace can be made: ${String(e.stderr || e.message).trim()}`;
    }
    return null;
}

export class BadLink {
    // delay: "MS+JITTER" as wirefilter takes it; lossPercent: of the packets arriving at each host.
    static async make({ delay = "150+50", lossPercent = 3 } = {}) {
        const link = new BadLink();
        const p = `zb${process.pid % 100000}${String.fromCharCode(97 + (BadLink.made++ % 26))}`;
        link.names = { middle: `${p}m`, server: `${p}s`, learner: `${p}l` };
        link.lossPercent = lossPercent;
        link.children = [];
        link.dir = mkdtempSync(join(tmpdir(), "zelvane-badlink-"));
        process.on("exit", () => link.#remove());
        try {
            await link.#build(delay);
        } catch (e) {
            link.#remove();
            throw e;
        }
        return link;
    }

    // The command that runs a program on the server's or the learner's host.
    wrap(host) { return ["nsenter", `--net=/run/netns/${this.names[host]}`, "--"]; }

    async #build(delay) {
        const { middle, server, learner } = this.names;
        for (const n of [middle, server, learner]) run("ip", "netns", "add", n);
        const inMiddle = (...args) => run("ip", "-n", middle, ...args);
        for (const [host, address] of [[server, SERVER_ADDRESS], [learner, LEARNER_ADDRESS]]) {
            const side = host === server ? "s" : "l";
            run("ip", "link", "add", "eth0", "netns", host, "type", "veth", "peer", "name", `v${side}`, "netns", middle);
            run("ip", "-n", host, "addr", "add", `${address}/24`, "dev", "eth0");
            for (const dev of ["eth0", "lo"]) run("ip", "-n", host, "link", "set", dev, "up");
            inMiddle("tuntap", "add", "dev", `t${side}`, "mode", "tap");
            inMiddle("link", "add", `b${side}`, "type", "bridge");
            for (const dev of [`v${side}`, `t${side}`]) inMiddle("link", "set", dev, "master", `b${side}`);
            for (const dev of [`v${side}`, `t${side}`, `b${side}`]) inMiddle("link", "set", dev, "up");
            this.#filter(host, false);
        }
        inMiddle("link", "set", "lo", "up");
        // the hub takes one tap, the wirefilter carries it to the other, delaying both ways; both
        // run as long as their standard input stays open
        const sock = join(this.dir, "hub");
        this.#start(middle, ["vde_switch", "--hub", "--tap", "ts", "--sock", sock]);
        await sleep(300);
        this.#start(middle, ["wirefilter", "-v", `${sock}:tap://tl`, "-d", delay]);
        await this.#reachable();
    }

    #start(host, command) {
        const child = spawn("nsenter", [`--net=/run/netns/${host}`, "--", ...command], {
            stdio: ["pipe", "ignore", "pipe"],
        });
        child.log = "";
        child.stderr.on("data", (d) => { child.log += d; });
        this.children.push(child);
        return child;
    }

    // Waits until the learner's host reaches the server's across the hub.
    async #reachable() {
        const script = `const s = require("node:net").connect(9, "${SERVER_ADDRESS}");
            s.on("error", (e) => process.exit(e.code === "ECONNREFUSED" ? 0 : 1));
            s.on("connect", () => process.exit(0)); setTimeout(() => process.exit(1), 2000);`;
        for (let tries = 0; tries < 10; ++tries) {
            try {
                run(...this.wrap("learner"), process.execPath, "-e", script);
                return;
            } catch { /* not yet (a lost SYN, or the hub still starting) */ }
        }
        const logs = this.children.map((c) => c.log).join(" ");
        throw new Error(`the hosts do not reach each other across the hub ${logs}`);
    }

    // Each host's input: some packets lost, or every one while the link is down.
    #filter(host, down) {
        const rule = down ? `iifname "eth0" drop` : `iifname "eth0" numgen random mod 100 < ${this.lossPercent} drop`;
        const script = ["table inet zelvane_link", "delete table inet zelvane_link", "table inet zelvane_link {",
            "chain input {", "type filter hook input priority 0;", rule, "}", "}", ""].join("\n");
        execFileSync("nsenter", [`--net=/run/netns/${host}`, "--", "nft", "-f", "-"],
            { input: script, stdio: ["pipe", "ignore", "pipe"] });
    }

    // The link goes dead both ways without a word to either end, or comes back.
    down() { for (const host of [this.names.server, this.names.learner]) this.#filter(host, true); }
    up() { for (const host of [this.names.server, this.names.learner]) this.#filter(host, false); }

    #remove() {
        for (const child of this.children) if (child.exitCode === null) child.kill("SIGKILL");
        this.children = [];
        for (const n of Object.values(this.names || {})) {
            try { run("ip", "netns", "del", n); } catch { /* not made, or gone */ }
        }
        if (this.dir) rmSync(this.dir, { recursive: true, force: true });
        this.dir = null;
    }
    close() { this.#remove(); }
}
BadLink.made = 0;
