// The browser build as the headless game: the cover, the resting table, a
// quick pick, a play and Escape, each picture held pixel for pixel against
// the headless game's picture of the same presses; the jackpot kept across a
// reload and when the page is left during a play; F12's downloaded pictures.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import {
  useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, base, canvasPng, differs, ended, gameFolder, headless,
  hex, newPage, out, press, rest, startGame, storedJackpot,
} from "./lib.mjs";

useBrowser();

describe("the game in the browser", () => {
  test("plays as the headless game: rest, quick pick, play, Escape, reload", async () => {
    const dir = gameFolder("round");
    const rested = headless("rest", dir, []);
    fs.rmSync(path.join(dir, "jackpot.odf"), { force: true });
    const quick = headless("quick", dir, ["press", ...CARD1_QUICK, "20"]);
    fs.rmSync(path.join(dir, "jackpot.odf"), { force: true });
    const played = headless("played", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
    const again = headless("again", gameFolder("again", dir), []);

    const { page } = await newPage();
    await page.setViewportSize({ width: 1400, height: 1000 });  // room for twice the size
    await page.screenshot({ path: path.join(out, "screen-cover.png") });
    assert.equal(await page.locator("#go").textContent(), "Click to play");
    await startGame(page);
    assert.equal((await page.locator("#view").boundingBox()).width, 1280, "scaled by two");
    await page.screenshot({ path: path.join(out, "screen-rest.png") });
    assert.equal(differs(rested, await canvasPng(page, "rest")), 0, "the resting table");

    await press(page, CARD1_QUICK);
    await rest(page, 2);
    assert.equal(differs(quick, await canvasPng(page, "quick")), 0, "after the quick pick of card 1");

    await press(page, PLAY_BUTTON);
    await rest(page, 3);
    await page.screenshot({ path: path.join(out, "screen-played.png") });
    assert.equal(differs(played, await canvasPng(page, "played")), 0, "after the play");

    await page.keyboard.press("Escape");
    await ended(page);
    await page.screenshot({ path: path.join(out, "screen-ended.png") });
    assert.equal(await page.evaluate(() => window.quorva.status), 0);
    assert.equal(await page.locator("#go").textContent(), "Click to play again");
    assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")),
                 "the stored jackpot is the headless game's after the same play");

    // A new game on the same page, and one after a reload, both start from
    // the kept jackpot.
    await startGame(page);
    assert.equal(differs(again, await canvasPng(page, "again")), 0, "the new game shows the saved jackpot");
    await page.reload();
    await startGame(page);
    assert.equal(differs(again, await canvasPng(page, "reloaded")), 0, "the reloaded page shows the saved jackpot");
    await page.close();
  });

  test("leaving the page during a play settles it and keeps the jackpot", async () => {
    const dir = gameFolder("left");
    headless("left", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
    const { page } = await newPage();
    await page.evaluate(() => localStorage.clear());
    await startGame(page);
    await press(page, CARD1_QUICK);
    await rest(page, 2);
    await press(page, PLAY_BUTTON);
    await page.waitForTimeout(700);  // the balls are rolling
    assert.equal(await page.evaluate(() => window.quorva.state), "running");
    await page.goto("about:blank");
    await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
    assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")));
    await page.close();
  });

  // F12 is the page's own key. The game would read any key it saw, and a key
  // read during a quick pick cuts its six pauses short: the pick's length
  // shows whether the key reached the game.
  test("F12 downloads the picture as it stands, numbered on, and the game never sees it", async () => {
    const QUICK_PICK = 12 * 0.5 + 6 * 18 / 18.2;  // seconds: twelve notes and six pauses
    const dir = gameFolder("shots");
    const rested = headless("shot-rest", dir, []);
    fs.rmSync(path.join(dir, "jackpot.odf"), { force: true });
    const quick = headless("shot-quick", dir, ["press", ...CARD1_QUICK, "20"]);
    // The canvas as the key goes down, taken before the page's own handler runs.
    const { page } = await newPage(() => addEventListener("keydown", e => {
      if (e.key === "F12") window.canvasAtF12 = document.getElementById("screen").toDataURL("image/png");
    }));
    await page.evaluate(() => localStorage.clear());  // no jackpot kept, no screenshot yet
    const shoot = async (name, key = "F12") => {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }),
                                            page.keyboard.press(key)]);
      const file = path.join(out, `download-${name}.png`);
      await download.saveAs(file);
      return [download.suggestedFilename(), file];
    };
    const quickPick = async key => {
      const t0 = Date.now();
      await press(page, CARD1_QUICK);
      await page.waitForTimeout(1500);  // among its first notes
      const shot = key === "F12" ? await shoot("quick-pick") : await page.keyboard.press(key);
      await rest(page, (await page.evaluate(() => window.quorva.rests)) + 1);
      return [shot, (Date.now() - t0) / 1000];
    };

    await startGame(page);
    const [name1, rest1] = await shoot("rest");
    assert.equal(name1, "quorva-0001.png");
    assert.equal(differs(rested, rest1), 0, "F12 at the resting table");

    const [[name2, during], seconds] = await quickPick("F12");
    assert.equal(name2, "quorva-0002.png");
    const seen = path.join(out, "page-at-f12.png");
    const url = await page.evaluate(() => window.canvasAtF12);
    fs.writeFileSync(seen, Buffer.from(url.split(",")[1], "base64"));
    assert.equal(differs(seen, during), 0, "the picture as F12 went down");
    assert.ok(differs(rested, during) > 0 && differs(quick, during) > 0, "taken in the middle of the quick pick");
    assert.ok(seconds >= QUICK_PICK - 0.05, `the quick pick took ${seconds} s, not its ${QUICK_PICK} s`);
    assert.equal(differs(quick, await canvasPng(page, "shot-quick")), 0, "the quick pick as the headless game's");

    // The numbers go on after a reload; a key the game does see cuts the
    // quick pick short, as the measure above would show.
    await page.reload();
    await startGame(page);
    assert.equal((await shoot("reloaded"))[0], "quorva-0003.png");
    const [, cut] = await quickPick("x");
    assert.ok(cut < 12 * 0.5 + 1, `a key cut the quick pick to ${cut} s`);
    await page.close();
  });
});
