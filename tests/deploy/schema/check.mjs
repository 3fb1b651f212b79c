// Every document of a Kubernetes manifest checked against the API's schemas, as kubernetes-models
// (npm) carries them for each kind.  The packages are installed once into NPM_DIR from this
// folder's lock file.  Usage: node check.mjs NPM_DIR MANIFEST.yaml; status 77 when npm cannot
// install them here.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [npmDir, manifest] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(npmDir, "node_modules", "kubernetes-models", "package.json"))) {
    mkdirSync(npmDir, { recursive: true });
    for (const file of ["package.json", "package-lock.json"]) copyFileSync(join(here, file), join(npmDir, file));
    try {
        execFileSync("npm", ["ci", "--no-audit", "--no-fund", "--loglevel=error"], { cwd: npmDir, stdio: "pipe" });
    } catch (e) {
        console.log(`no schema check: npm could not install kubernetes-models: ${String(e.stderr).trim()}`);
        process.exit(77);
    }
}
const load = (path) => import(pathToFileURL(join(npmDir, "node_modules", path)).href);
const { parseAllDocuments } = await load("yaml/dist/index.js");
const models = await load("kubernetes-models/index.js");

let failed = 0;
for (const document of parseAllDocuments(readFileSync(manifest, "utf8"))) {
    const object = document.toJS();
    if (!object) continue;
    const [group, version] = object.apiVersion.includes("/") ? object.apiVersion.split("/") : ["", object.apiVersion];
    const folder = group === "" ? "v1" : `${group}/${version}`;
    const { [object.kind]: Kind } = await load(`kubernetes-models/${folder}/${object.kind}.js`);
    try {
        new Kind(object).validate();
        console.log(`${object.kind} ${object.metadata.name}: valid`);
    } catch (e) {
        failed++;
        console.log(`${object.kind} ${object.metadata?.name}: ${e.message}`);
    }
}
process.exit(failed ? 1 : 0);
