// A certificate for a classroom's name or address made by the test, and the hash of its public
// key that the browser is told to trust, as a school's own CA would be.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { spkiOf } from "./learner.mjs";

// name: a host name, or an address (IP:...).
export function testCertificate(dir, name = "classroom.test") {
    const cert = join(dir, "cert.pem"), key = join(dir, "key.pem");
    const alt = /^[0-9.]+$/.test(name) ? `IP:${name}` : `DNS:${name}`;
    execFileSync("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", key, "-out", cert, "-days", "2", "-subj", `/CN=${name}`,
        "-addext", `subjectAltName=${alt}`], { stdio: "ignore" });
    return { cert, key, spki: spkiOf(cert) };
}
