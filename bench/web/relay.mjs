// A relay between the browser and zelvane-web that counts the bytes sent to the browser, in a
// process of its own (the benchmark's own process blocks while it waits on the machine).
// Prints "PORT N" once listening; answers each line on standard input with one line of JSON:
//   {"total": bytes on the wire to the browser, "http": of them the page's files,
//    "kinds": {"F": {"wire", "inflated", "messages", "first"}, "S": ...}}
// where a kind is the first byte of a WebSocket message (protocol.h), "wire" the bytes its frames
// took on the wire (headers included), "inflated" its size before permessage-deflate, and
// "first" the wire bytes of the newest socket's first message of that kind.
import net from "node:net";
import readline from "node:readline";
import zlib from "node:zlib";

const [host, port] = process.argv[2].split(":");
const totals = { total: 0, http: 0, kinds: {} };
let pending = Promise.resolve(); // the inflating still under way, in the order of the wire

function kind(name) {
    return totals.kinds[name] ??= { wire: 0, inflated: 0, messages: 0, first: 0 };
}

// What permessage-deflate made of a message is undone in the order the messages came: with
// context takeover each one is inflated on the history of those before it.
class Inflater {
    constructor(takeover) { this.takeover = takeover; this.stream = null; }
    inflate(payload) {
        if (!this.stream || !this.takeover)
            this.stream = zlib.createInflateRaw({ readableHighWaterMark: 1 << 30 });
        const stream = this.stream;
        return new Promise((resolve) => {
            stream.write(Buffer.concat([payload, Buffer.from([0, 0, 0xff, 0xff])]), () => {
                const parts = [];
                for (let part; (part = stream.read()) !== null;) parts.push(part);
                resolve(Buffer.concat(parts));
            });
        });
    }
}

// The server's side of one connection: HTTP answers, or an upgrade and then WebSocket frames.
class Downstream {
    constructor() {
        this.buffer = Buffer.alloc(0);
        this.state = "start"; // then "http" or "frames"
        this.inflater = null;
        this.message = null; // {parts, wire, compressed} of a message in fragments
        this.firsts = new Set();
    }
    take(data) {
        totals.total += data.length;
        if (this.state === "http") { totals.http += data.length; return; }
        this.buffer = Buffer.concat([this.buffer, data]);
        if (this.state === "start") {
            const end = this.buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const head = this.buffer.subarray(0, end).toString("latin1");
            if (!head.startsWith("HTTP/1.1 101")) {
                this.state = "http";
                totals.http += this.buffer.length;
                this.buffer = Buffer.alloc(0);
                return;
            }
            totals.http += end + 4;
            this.buffer = this.buffer.subarray(end + 4);
            const extensions = /^sec-websocket-extensions:(.*)$/im.exec(head)?.[1] ?? "";
            if (extensions.includes("permessage-deflate"))
                this.inflater = new Inflater(!extensions.includes("server_no_context_takeover"));
            this.state = "frames";
        }
        this.frames();
    }
    // Whole frames off the front of the buffer (the server's frames are not masked).
    frames() {
        for (;;) {
            const b = this.buffer;
            if (b.length < 2) return;
            let length = b[1] & 0x7f, at = 2;
            if (length === 126) { if (b.length < 4) return; length = b.readUInt16BE(2); at = 4; }
            else if (length === 127) { if (b.length < 10) return; length = Number(b.readBigUInt64BE(2)); at = 10; }
            if (b.length < at + length) return;
            const fin = (b[0] & 0x80) !== 0, rsv1 = (b[0] & 0x40) !== 0, opcode = b[0] & 0x0f;
            const payload = b.subarray(at, at + length), wire = at + length;
            this.buffer = b.subarray(at + length);
            if (opcode >= 8) { kind("control").wire += wire; kind("control").messages++; continue; }
            if (opcode !== 0) this.message = { parts: [], wire: 0, compressed: rsv1 };
            if (!this.message) continue;
            this.message.parts.push(payload);
            this.message.wire += wire;
            if (fin) this.finish(this.message), this.message = null;
        }
    }
    finish({ parts, wire, compressed }) {
        const payload = Buffer.concat(parts);
        const inflater = compressed ? this.inflater : null;
        pending = pending.then(async () => {
            const plain = inflater ? await inflater.inflate(payload) : payload;
            const name = plain.length ? String.fromCharCode(plain[0]) : "empty";
            const k = kind(name);
            k.wire += wire;
            k.inflated += plain.length;
            k.messages++;
            if (!this.firsts.has(name)) { this.firsts.add(name); k.first = wire; }
        });
    }
}

const server = net.createServer((client) => {
    const upstream = net.connect(Number(port), host);
    const down = new Downstream();
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    upstream.on("data", (d) => { down.take(d); client.write(d); });
    client.on("data", (d) => upstream.write(d));
    const end = () => { client.destroy(); upstream.destroy(); };
    for (const s of [client, upstream]) {
        s.on("close", end);
        s.on("error", end);
    }
});
server.listen(0, "127.0.0.1", () => console.log(`PORT ${server.address().port}`));
readline.createInterface({ input: process.stdin }).on("line", async () => {
    await pending;
    console.log(JSON.stringify(totals));
});
process.stdin.on("end", () => process.exit(0));
