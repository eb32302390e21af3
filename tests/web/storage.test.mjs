// The page's storage: what it holds read as the game's save folder and
// nothing else, a play kept once the browser is killed after it, and the
// page opened as a file.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import {
  useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, base, browser, canvasPng, chromium, clearSaves, differs, env,
  findChromium, gameFolder, headless, hex, keepFile, launchArgs, newPage, press, processesOf, rest, startGame,
  storedJackpot, test, waitFor, work,
} from "./lib.mjs";

useBrowser();

// Puts `hex` in IndexedDB as the jackpot file, as this build keeps it.
const keepInDb = (page, hexValue) =>
  keepFile(page, "jackpot.odf", Uint8Array.from(hexValue.match(/../g) ?? [], b => parseInt(b, 16)));

// Starts the game: "report" once it shows a report, "table" once it rests.
async function startUntil(page, lines) {
  await page.click("#cover");
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    if (lines.some(l => l.includes("Hit any key"))) return "report";
    if (await page.evaluate(() => window.quorva.state === "resting")) return "table";
    await page.waitForTimeout(100);
  }
  return "neither";
}

describe("the page's storage", () => {
  const JACKPOT = "a0d0c30100000000";  // 2931.1200, a jackpot of 8 bytes
  const OTHER = "10a5d40100000000";
  // What the storage holds (earlier builds' localStorage keys, this build's
  // IndexedDB copy), and the game's answer: the table with that jackpot, or
  // the report of a damaged one.
  const DAMAGED = "Device I/O error in module jackpot";
  const cases = [
    { name: "an earlier build's jackpot", stored: { "quorva:jackpot.odf": JACKPOT }, shows: JACKPOT },
    { name: "not hex", stored: { "quorva:jackpot.odf": "zz00c30100000000" }, report: DAMAGED },
    { name: "an odd length", stored: { "quorva:jackpot.odf": "a0d0c3010000000" }, report: DAMAGED },
    { name: "empty", stored: { "quorva:jackpot.odf": "" }, report: DAMAGED },
    { name: "2 bytes", stored: { "quorva:jackpot.odf": "a0d0" }, report: DAMAGED },
    // Names the game does not use, and its data files' names, are not its
    // save folder: nothing of them is read.
    { name: "names the game does not use", stored: {
      "quorva:.": "00", "quorva:..": "0000", "quorva:tern.scr": "00", "quorva:quorva.fon": "0000",
      "quorva:jackpot.odf": JACKPOT }, shows: JACKPOT },
    // A copy in IndexedDB is newer than an earlier build's in localStorage.
    { name: "both an old and a newer copy", stored: { "quorva:jackpot.odf": OTHER }, db: JACKPOT, shows: JACKPOT },
  ];
  for (const c of cases) {
    test(`MendWebStorageHoldsOnlySaves: storage holding ${c.name}`, async () => {
      const { page, lines } = await newPage();
      await clearSaves(page);
      await page.evaluate(stored => {
        for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
      }, c.stored);
      if (c.db) await keepInDb(page, c.db);
      await page.reload();
      const got = await startUntil(page, lines);
      if (c.report) {
        assert.equal(got, "report", JSON.stringify(lines));
        assert.ok(lines.some(l => l.includes(c.report)), `no "${c.report}" in ${JSON.stringify(lines)}`);
        assert.ok(lines.some(l => l.includes("The jackpot kept in this browser is damaged")), JSON.stringify(lines));
        await page.keyboard.press("x");
        await waitFor(page, "the end", () => window.quorva.state === "ended");
        assert.equal(await page.evaluate(() => window.quorva.status), 1);
        assert.equal(await page.evaluate(() => localStorage.getItem("quorva:jackpot.odf")),
                     c.stored["quorva:jackpot.odf"], "the damaged value left as it was");
      } else {
        assert.equal(got, "table", JSON.stringify(lines));
        const dir = gameFolder(`stored-${c.name.replaceAll(" ", "-")}`);
        fs.writeFileSync(path.join(dir, "jackpot.odf"), Buffer.from(c.shows, "hex"));
        const expected = headless(`stored-${c.name.replaceAll(" ", "-")}`, dir, []);
        assert.equal(differs(expected, await canvasPng(page, `stored-${c.name.replaceAll(" ", "-")}`)), 0,
                     "the table shows the stored jackpot");
      }
      await page.close();
    });
  }

  test("MendWebStorageHoldsOnlySaves: a page opened as a file says how to serve its folder", async () => {
    const page = await browser.newPage();
    await page.goto(`file://${path.join(env.QUORVA_SITE, "index.html")}`);
    assert.match(await page.locator("#cover").innerText(), /make serve/);
    await page.close();
  });

  // MendWebSaveOnDisk: the browser's main process killed 1, 3 and 10 s after
  // a play's new jackpot is shown, or the browser closed (Browser.close) while
  // the balls roll, and started again on its profile: the play is there. Each
  // end is a test of its own, so that they run side by side.
  let played = null;
  const playedJackpot = () => {
    if (played === null) {
      const dir = gameFolder("killed");
      headless("killed", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
      played = hex(path.join(dir, "jackpot.odf"));
    }
    return played;
  };
  for (const [end, round] of [[1, 1], [3, 1], [10, 1], ["close", 1], ["close", 2], ["close", 3]]) {
    const what = end === "close" ? `the browser closed during it (${round})` : `the browser killed ${end} s after it`;
    test(`MendWebSaveOnDisk: a play is kept, ${what}`, async () => {
      const profile = fs.mkdtempSync(path.join(work, "killed-"));
      const launch = () => chromium.launchPersistentContext(profile, {
        executablePath: findChromium(), headless: true, args: launchArgs, viewport: { width: 1024, height: 768 } });
      let context = null;
      try {
        context = await launch();
        let page = await context.newPage();
        await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
        await clearSaves(page);
        await startGame(page);
        await press(page, CARD1_QUICK);
        await rest(page, 2);
        await press(page, PLAY_BUTTON);
        if (end === "close") {
          // Under way: its first ball has landed (a fixed wait could end before a
          // loaded machine had even taken the press).
          await waitFor(page, "the play under way", () => quorvaWords.watch.said.some(t => t.startsWith("Ball 1:")),
                        null, 30000);
          await context.close();
        } else {
          await rest(page, 3);
          await page.waitForTimeout(end * 1000);
          const main = processesOf(profile).find(p => p.type === "browser");
          const closed = new Promise(done => context.on("close", done));
          process.kill(main.pid, "SIGKILL");
          await closed;
        }
        context = await launch();
        page = await context.newPage();
        await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
        assert.equal(await storedJackpot(page), playedJackpot(), `the play, ${what}`);
        await context.close();
        context = null;
      } finally {
        await context?.close();
      }
    });
  }
});
