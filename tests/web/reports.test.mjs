// Storage that the browser refuses, damaged data files and reports from deep
// in the game: each the game's own report, waiting for a key.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import {
  test, useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, browser, canvasPng, differs, ended, gameFolder, headless,
  hex, newPage, out, press, rest, serveCopy, storedJackpot,
  clearSaves,
} from "./lib.mjs";

useBrowser();

describe("the game's reports in the browser", () => {
  // Storage that the browser refuses is the jackpot file failing as a disk
  // fails (MendWebStorageIsADisk): the game's own report, then the end after
  // a key.
  // A browser that refuses its storage refuses both kinds (IndexedDB, where
  // the game keeps its jackpot, and localStorage, where an earlier build kept
  // it); the advice line says what to do where the player can do something.
  const refuse = ([what, name]) => {
    const fail = () => { throw new DOMException(what, name); };
    if (what === "start") {
      Object.defineProperty(window, "localStorage", { get: fail });
      Object.defineProperty(window, "indexedDB", { get: fail });
    } else {
      Storage.prototype.setItem = fail;
      IDBObjectStore.prototype.put = fail;
    }
  };
  const refusals = [
    { name: "unreadable at start", report: "Path/File access error in module jackpot", atStart: true,
      args: ["start", "SecurityError"] },
    { name: "full at a save", report: "Disk full in module jackpot", atStart: false,
      args: ["save", "QuotaExceededError"], advice: "The browser has no room left to keep the jackpot" },
    { name: "refused at a save", report: "Path/File access error in module jackpot", atStart: false,
      args: ["save", "SecurityError"] },
  ];
  for (const c of refusals) {
    test(`MendWebStorageIsADisk: storage ${c.name} gives the game's report`, async () => {
      const { page, lines } = await newPage([refuse, c.args]);
      await page.click("#cover");
      if (!c.atStart) {
        await rest(page, 1);
        await page.keyboard.press("Escape");  // the game saves its jackpot as it ends
      }
      const deadline = Date.now() + 30000;
      while (!lines.some(l => l.includes(c.report)) && Date.now() < deadline) await page.waitForTimeout(100);
      assert.ok(lines.some(l => l.includes(c.report)), `no "${c.report}" in ${JSON.stringify(lines)}`);
      assert.ok(lines.some(l => l.includes("Hit any key to return to system")));
      if (c.advice) assert.ok(lines.some(l => l.includes(c.advice)), `no advice in ${JSON.stringify(lines)}`);
      await page.screenshot({ path: path.join(out, `screen-report-${c.name.replaceAll(" ", "-")}.png`) });
      await page.keyboard.press("x");
      await ended(page);
      assert.equal(await page.evaluate(() => window.quorva.status), 1);
      await page.close();
    });
  }

  // A report can come from deep in the drawing code; the wait for its key
  // suspends the program there as anywhere.
  test("a damaged panel image gives the game's report, and a key ends it", async () => {
    const site = await serveCopy("damaged");
    const page = await browser.newPage();
    const lines = [];
    page.on("console", m => lines.push(m.text()));
    try {
      fs.truncateSync(path.join(site.dir, "tern.scr"), 100);
      await page.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
      await page.click("#cover");
      const deadline = Date.now() + 30000;
      const said = () => lines.some(l => l.includes("in module ternscrn")) &&
                         lines.some(l => l.includes("Hit any key to return to system"));
      while (!said() && Date.now() < deadline) await page.waitForTimeout(100);
      assert.ok(said(), `no report of ternscrn in ${JSON.stringify(lines)}`);
      await page.waitForTimeout(500);
      assert.notEqual(await page.evaluate(() => window.quorva.state), "ended", "the report waits for a key");
      await page.keyboard.press("x");
      await ended(page);
      assert.equal(await page.evaluate(() => window.quorva.status), 1);
    } finally {
      await page.close();
      site.stop();
    }
  });

  // MendWebReportsWait: every function that may end in a report is
  // instrumented for the wait, however deep: a report from the money sums
  // (a stored jackpot at the top of the range makes the next play's 0.01
  // too much) or from the font drawing (a damaged font file) waits for its
  // key, as the headless game shows it, instead of trapping.
  const deepReports = [
    { name: "overflow", report: "Overflow in module quorva",
      jackpot: Buffer.from("cdffffffffffff7f", "hex"),  // the largest amount less 50 units
      events: ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"] },
    { name: "font", report: "Illegal function call in module pfnts", damage: "quorva.fon", events: [] },
  ];
  for (const c of deepReports) {
    test(`MendWebReportsWait: the report "${c.report}" from deep in the game waits for a key, as the headless game shows it`, async () => {
      const dir = gameFolder(`deep-${c.name}`);
      if (c.jackpot) fs.writeFileSync(path.join(dir, "jackpot.odf"), c.jackpot);
      if (c.damage) fs.truncateSync(path.join(dir, c.damage), 100);
      // The headless game's events end with an Escape, which the report
      // takes as its key.
      const expected = headless(`deep-${c.name}`, dir, c.events, 1);
      const site = await serveCopy(`deep-${c.name}`);
      const page = await browser.newPage();
      const lines = [], errors = [];
      page.on("console", m => lines.push(m.text()));
      page.on("pageerror", e => errors.push(String(e)));
      try {
        if (c.damage) fs.truncateSync(path.join(site.dir, c.damage), 100);
        await page.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
        await clearSaves(page, c.jackpot?.toString("hex"));
        await page.reload();
        await page.click("#cover");
        if (c.jackpot) {
          await rest(page, 1);
          await press(page, CARD1_QUICK);
          await rest(page, 2);
          await press(page, PLAY_BUTTON);
        }
        const deadline = Date.now() + 30000;
        const said = () => lines.some(l => l.includes(c.report)) &&
                           lines.some(l => l.includes("Hit any key to return to system"));
        while (!said() && Date.now() < deadline) await page.waitForTimeout(100);
        assert.ok(said(), `no "${c.report}" in ${JSON.stringify(lines)}`);
        await page.waitForTimeout(500);
        assert.deepEqual(errors, [], "the wait for the key trapped");
        assert.equal(await page.evaluate(() => window.quorva.state), "running", "the report waits for a key");
        assert.equal(differs(expected, await canvasPng(page, `deep-${c.name}`)), 0, "the report as the headless game's");
        await page.keyboard.press("x");
        await ended(page);
        assert.equal(await page.evaluate(() => window.quorva.status), 1);
        if (c.jackpot) assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")),
                                    "the jackpot kept as the headless game kept it");
      } finally {
        await page.close();
        site.stop();
      }
    });
  }
});
