// A page through the container in headless chromium: it shows the launcher's menu, pixel for
// pixel as zelvane-drive's snapshot of it.  Usage: node page_menu.mjs URL EXPECTED.png SHOT.png
// (SHOT.png: the browser's own screenshot of the tab, for a person to look at).
import { writeFileSync } from "node:fs";
import { Browser, readPng, differences, until } from "../fronts/web/browser.mjs";

const [url, expectedFile, shotFile] = process.argv.slice(2);
const expected = readPng(expectedFile);
const browser = await Browser.start({ width: 1400, height: 1100 });
let status = 1;
try {
    const tab = await browser.open(url);
    let left = [];
    await until("the menu on the page", async () => {
        if (!(await tab.framesDrawn())) return false;
        left = differences(await tab.screenPixels(), expected);
        return left.length === 0;
    }, 20000, 100).catch((e) => console.error(`${e.message}; pixels that differ: ${JSON.stringify(left)}`));
    const shot = await tab.send("Page.captureScreenshot", { format: "png" });
    writeFileSync(shotFile, Buffer.from(shot.data, "base64"));
    if (left.length === 0) status = 0;
} finally {
    await browser.close();
}
process.exit(status);
