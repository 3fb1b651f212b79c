// A relay between the browser and zelvane-web that counts the bytes sent to the browser, in a
// process of its own (the benchmark's own process blocks while it waits on the machine).
// Prints "PORT N" once listening; answers each line on standard input with the bytes so far.
import net from "node:net";
import readline from "node:readline";

const [host, port] = process.argv[2].split(":");
let toPage = 0;
const server = net.createServer((client) => {
    const upstream = net.connect(Number(port), host);
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    upstream.on("data", (d) => { toPage += d.length; client.write(d); });
    client.on("data", (d) => upstream.write(d));
    const end = () => { client.destroy(); upstream.destroy(); };
    for (const s of [client, upstream]) {
        s.on("close", end);
        s.on("error", end);
    }
});
server.listen(0, "127.0.0.1", () => console.log(`PORT ${server.address().port}`));
readline.createInterface({ input: process.stdin }).on("line", () => console.log(`BYTES ${toPage}`));
process.stdin.on("end", () => process.exit(0));
