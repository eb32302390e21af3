// The table in words in the browser: the polite live region's sentences
// during a quick pick and a play made with the keys alone, the log of the
// last plays that the bar opens, the canvas named in the browser's
// accessibility tree, Tab through the bar and back to the game, and
// axe-core's audit of the cover, the table and a report.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { useBrowser, browser, env, newPage, rest, serveCopy, startGame, waitFor, TIME_OF_DAY } from "./lib.mjs";

useBrowser();

const said = page => page.evaluate(() => quorvaWords.watch.said.slice());
const lastPlace = async page => (await said(page)).filter(t => /^(Card \d, |Play, )/.test(t)).pop();

// Arrow keys until the last place said is `want` (at most `tries` keys).
async function stepTo(page, key, want, tries = 40) {
  for (let i = 0; i < tries; ++i) {
    await page.keyboard.press(key);
    await page.waitForTimeout(250);  // the region takes a sentence a moment after it is told
    if ((await lastPlace(page)) === want) return;
  }
  assert.fail(`"${want}" not reached with ${key}; last: ${await lastPlace(page)}`);
}

// axe-core's serious and critical violations on the page as it stands.
async function audit(page) {
  await page.addScriptTag({ path: path.join(env.QUORVA_NODE_MODULES, "axe-core", "axe.min.js") });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  return result.violations.filter(v => v.impact === "serious" || v.impact === "critical")
    .map(v => `${v.id}: ${v.nodes.map(n => n.target.join(" ")).join(", ")}`);
}

describe("the table in words", () => {
  test("the live region says a quick pick and a play made with the keys; the log lists the play", async (t) => {
    const { page } = await newPage(() => localStorage.clear());
    t.after(() => page.close());
    await startGame(page);
    await waitFor(page, "the start said", () => quorvaWords.watch.said.length > 0);
    assert.match((await said(page))[0], /^Quorva\. Bank 100\.00\. Jackpot [\d.]+\. Card 1 is on\.$/);
    assert.equal(await page.evaluate(() => document.activeElement.id), "view", "the keys' focus is the table");

    await stepTo(page, "ArrowDown", "Card 1, Quick Pick");
    await page.keyboard.press("Enter");
    await rest(page, 2);
    await waitFor(page, "the quick pick said", () => quorvaWords.watch.said.some(t => t.includes("quick pick:")));
    const pick = (await said(page)).find(t => t.includes("quick pick:"));
    assert.match(pick, /^Card 1 quick pick: \d+, \d+, \d+, \d+, \d+, \d+$/);

    await stepTo(page, "ArrowDown", "Card 3, Quick Pick");
    await stepTo(page, "ArrowRight", "Play, bet 0.50");
    await page.keyboard.press("Enter");
    await rest(page, 3);
    await waitFor(page, "the play said", () => quorvaWords.watch.said.some(t => t.startsWith("Bank ")));
    const all = await said(page);
    const play = all.slice(all.indexOf("Play, bet 0.50") + 1);
    const balls = play.filter(t => t.startsWith("Ball "));
    assert.deepEqual(balls.map(t => t.split(":")[0]), ["Ball 1", "Ball 2", "Ball 3", "Ball 4", "Ball 5", "Ball 6"]);
    const result = play.find(t => t.startsWith("Card 1: "));
    assert.match(result, /^Card 1: \d matche?s?, (no win|wins [\d.]+)$/);
    assert.match(play[play.length - 1], /^Bank [\d.]+\. Jackpot [\d.]+\.$/);
    // Polite, spoken from a region no one sees, holding the latest sentence.
    const region = await page.evaluate(() => {
      const r = document.getElementById("said"), box = r.getBoundingClientRect();
      return { live: r.getAttribute("aria-live"), text: r.textContent, w: box.width, h: box.height };
    });
    assert.equal(region.live, "polite");
    assert.ok(region.text.endsWith(play[play.length - 1]), region.text);
    assert.ok(region.w <= 1 && region.h <= 1, "the region is hidden from the eye");

    // The bar's log button opens the last plays: the balls and the card's result.
    await page.click("#log");
    const log = await page.locator("#plays li").allTextContents();
    assert.equal(log.length, 1);
    const numbers = balls.map(t => t.split(": ")[1]).join(", ");
    assert.ok(log[0].startsWith(`Balls ${numbers}. ${result}.`), log[0]);
    assert.equal(await page.getAttribute("#log", "aria-expanded"), "true");
    await page.screenshot({ path: path.join(env.QUORVA_OUT || ".", "screen-log.png") });
  });

  test("the canvas is named in the accessibility tree; Tab reaches every bar button and the keys come back", async (t) => {
    const { page } = await newPage();
    t.after(() => page.close());
    await startGame(page);
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const table = nodes.find(n => n.name?.value === "Quorva table");
    assert.ok(table, "no node named Quorva table");
    assert.equal(table.role.value, "application");
    assert.ok(nodes.some(n => n.role?.value === "status"), "no status region in the tree");

    const buttons = await page.$$eval("#bar button:not([disabled])", bs => bs.map(b => b.id));
    for (const id of buttons) {
      await page.keyboard.press("Tab");
      const focus = await page.evaluate(() => {
        const e = document.activeElement, s = getComputedStyle(e);
        return { id: e.id, outline: s.outlineStyle, width: parseFloat(s.outlineWidth) };
      });
      assert.equal(focus.id, id, "Tab goes through the bar in order");
      assert.ok(focus.outline !== "none" && focus.width >= 2, `${id} shows no focus`);
    }
    assert.ok(buttons.includes("log") && buttons.includes("sound"), `the bar: ${buttons}`);

    // A button worked by the keyboard gives the keys back to the game.
    for (let i = 0; i < buttons.length && await page.evaluate(() => document.activeElement.id) !== "sound"; ++i)
      await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "sound");
    const before = await page.getAttribute("#sound", "aria-pressed");
    await page.keyboard.press("Enter");
    await waitFor(page, "Enter working the button", b => document.getElementById("sound").ariaPressed !== b, before);
    assert.equal(await page.evaluate(() => document.activeElement.id), "view");
    const count = (await said(page)).length;
    await page.keyboard.press("ArrowRight");
    await waitFor(page, "a place said", n => quorvaWords.watch.said.length > n, count);
  });

  test("axe-core finds nothing serious on the cover, the table and a report", async () => {
    const { page } = await newPage();
    assert.deepEqual(await audit(page), [], "the cover");
    await startGame(page);
    await page.click("#log");
    assert.deepEqual(await audit(page), [], "the table with its log open");
    await page.close();

    const site = await serveCopy("words-report");
    const report = await browser.newPage();
    try {
      fs.truncateSync(path.join(site.dir, "tern.scr"), 100);
      await report.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
      await report.click("#cover");
      await waitFor(report, "the report said", () => quorvaWords.watch.said.some(t => t.includes("Hit any key")));
      const words = (await report.evaluate(() => quorvaWords.watch.said)).find(t => t.includes("Hit any key"));
      assert.match(words, /in module ternscrn\. .*Hit any key to return to system$/);
      assert.deepEqual(await audit(report), [], "the report");
    } finally {
      await report.close();
      site.stop();
    }
  });
});
