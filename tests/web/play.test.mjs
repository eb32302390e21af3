// The browser build as the headless game: the cover, the resting table, a
// quick pick, a play and Escape, each picture held pixel for pixel against
// the headless game's picture of the same presses; the jackpot kept across a
// reload and when the page is left during a play; F12's downloaded pictures.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import {
  test, useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, base, canvasPng, differs, ended, env, gameFolder, headless,
  hex, newPage, out, press, rest, startGame, storedJackpot, waitFor,
  clearSaves,
} from "./lib.mjs";

useBrowser();

// A fresh page in the middle of a play (card 1's quick pick, then Play, the
// balls rolling), and the folder NAME where the headless game played the
// same presses to their end.
async function duringAPlay(name, initScript) {
  const dir = gameFolder(name);
  const expected = headless(name, dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
  const { page } = await newPage(initScript);
  await clearSaves(page);
  await startGame(page);
  await press(page, CARD1_QUICK);
  await rest(page, 2);
  await press(page, PLAY_BUTTON);
  await page.waitForTimeout(700);  // the balls are rolling
  assert.equal(await page.evaluate(() => window.quorva.state), "running");
  return { dir, page, expected };
}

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

  test("the keys and a gamepad play as the mouse does; the page draws the pointer they move", async () => {
    const dir = gameFolder("keys");
    const quick = headless("keys-quick", dir, ["press", ...CARD1_QUICK, "20"]);
    fs.rmSync(path.join(dir, "jackpot.odf"), { force: true });
    const played = headless("keys-played", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);

    // A test double of the Gamepad API: one standard pad, plugged in when
    // the test says so.
    const { page } = await newPage(() => {
      const pad = window.testPad = {
        index: 0, id: "test pad", mapping: "standard", connected: false, timestamp: 0,
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
        axes: [0, 0, 0, 0],
      };
      navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
    });
    const button = async i => {
      await page.evaluate(i => { window.testPad.buttons[i].pressed = true; }, i);
      await page.waitForTimeout(80);
      await page.evaluate(i => { window.testPad.buttons[i].pressed = false; }, i);
      await page.waitForTimeout(80);
    };
    // Where the page draws its pointer, in game pixels; null when hidden.
    const drawnAt = () => page.evaluate(() => {
      const p = document.getElementById("pointer");
      if (p.hidden) return null;
      const v = document.getElementById("view").getBoundingClientRect();
      return [Math.floor((parseFloat(p.style.left) - v.left) * 640 / v.width),
              Math.floor((parseFloat(p.style.top) - v.top) * 480 / v.height)];
    });
    await clearSaves(page);  // no jackpot kept
    await startGame(page);
    assert.equal(await page.evaluate(() => window.quorva.pads()), false, "no pad, no polling");

    // From the top left corner to card 1's Quick Pick, and Enter.
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await waitFor(page, "the pointer on card 1's Quick Pick", () => !document.getElementById("pointer").hidden);
    assert.deepEqual(await drawnAt(), [43, 93]);
    await page.keyboard.press("Enter");
    await rest(page, 2);
    assert.equal(differs(quick, await canvasPng(page, "keys-quick")), 0, "after the quick pick by keys");
    const box = await page.locator("#view").boundingBox();
    await page.mouse.move(box.x + 5, box.y + 5);
    await waitFor(page, "the drawn pointer gone with the mouse's move", () => document.getElementById("pointer").hidden);

    // The pad: down the control columns, across to Play, A.
    await page.evaluate(() => {
      window.testPad.connected = true;
      dispatchEvent(new Event("gamepadconnected"));
    });
    assert.equal(await page.evaluate(() => window.quorva.pads()), true, "a pad connected is polled");
    for (const b of [13, 13, 13, 13, 15, 15]) await button(b);
    await waitFor(page, "the pointer on Play", () => !document.getElementById("pointer").hidden);
    assert.deepEqual(await drawnAt(), [558, 437]);
    await button(0);
    await rest(page, 3);
    await page.screenshot({ path: path.join(out, "screen-keys-played.png") });
    assert.equal(differs(played, await canvasPng(page, "keys-played")), 0, "after the play by the pad");

    // The stick leant left moves the pointer smoothly that way.
    await page.evaluate(() => { window.testPad.axes[0] = -0.8; });
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.testPad.axes[0] = 0; });
    await page.waitForTimeout(100);
    const [x, y] = await drawnAt();
    assert.ok(x < 558 - 20, `the stick moved the pointer to ${x}`);
    assert.equal(y, 437);

    await button(1);  // B
    await ended(page);
    assert.equal(await page.evaluate(() => window.quorva.status), 0);
    await page.evaluate(() => { window.testPad.connected = false; });
    await waitFor(page, "no polling once the pad is gone", () => !window.quorva.pads());
    await page.close();
  });

  test("leaving the page during a play settles it and keeps the jackpot", async () => {
    const { dir, page } = await duringAPlay("left");
    await page.goto("about:blank");
    await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
    assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")));
    await page.close();
  });

  // A page the browser hides or freezes may be ended without another event:
  // the play in progress is settled at once and kept, and the game goes on.
  // A hidden page puts nothing on its canvas until it is seen again, and then
  // shows the whole picture it drew meanwhile.
  const seen = visibility => {
    Object.defineProperty(document, "visibilityState", { value: visibility, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  };
  const countPuts = () => {
    window.puts = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) { ++window.puts; return put.apply(this, a); };
  };
  for (const c of [
    { name: "hidden", hide: seen, as: "hidden", puts: 0 },
    { name: "frozen", hide: () => document.dispatchEvent(new Event("freeze")), puts: undefined },
  ]) {
    test(`MendWebKeepsThePlayInHand: a page ${c.name} during a play keeps the play at once and plays on`, async () => {
      const { dir, page, expected } = await duringAPlay(`rushed-${c.name}`, countPuts);
      await page.evaluate(() => { window.puts = 0; });
      await page.evaluate(c.hide, c.as);
      // The roll alone takes seconds; settled, the play is kept at once.
      await rest(page, 3);
      assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")));
      assert.equal(await page.evaluate(() => window.quorva.state), "resting", "the game goes on");
      if (c.puts !== undefined) assert.equal(await page.evaluate(() => window.puts), c.puts, "put on the canvas while hidden");
      await page.evaluate(seen, "visible");
      assert.equal(differs(expected, await canvasPng(page, `rushed-${c.name}`)), 0, "the picture once seen");
      await page.close();
    });
  }

  // Two pages of one profile share the page's storage, as two games share
  // a folder: the second is refused while the first plays, loses nothing and
  // touches nothing, and plays on from the first's jackpot once it has ended.
  test("MendOneGamePerPageStorage: a second tab is refused while the first plays, then plays on from its jackpot", async () => {
    const dir = gameFolder("two-tabs");
    headless("two-tabs", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40",
                               "press", ...PLAY_BUTTON, "80"]);
    const after = headless("two-tabs-after", gameFolder("two-tabs-after", dir), []);

    const { page: first } = await newPage();
    await clearSaves(first);
    await startGame(first);
    await press(first, CARD1_QUICK);
    await rest(first, 2);
    await press(first, PLAY_BUTTON);
    await rest(first, 3);
    const kept = await storedJackpot(first);

    const { page: second, lines } = await newPage();
    await second.click("#cover");
    const said = text => lines.some(l => l.includes(text));
    const deadline = Date.now() + 30000;
    while (!said("Hit any key to return to system") && Date.now() < deadline) await second.waitForTimeout(100);
    assert.ok(said("Permission denied in module jackpot"), JSON.stringify(lines));
    assert.ok(said("The game is open in another tab or window"), JSON.stringify(lines));
    const report = await canvasPng(second, "second-tab-report");
    assert.ok(Number(execFileSync(env.QUORVA_PNGCMP, ["--count", "7", report, "8", "40", "631", "55"])) > 50,
              "the report screen shows where the game is open");
    await second.keyboard.press("x");
    await ended(second);
    assert.equal(await storedJackpot(second), kept, "the second page touched nothing");

    await press(first, PLAY_BUTTON);
    await rest(first, 4);
    await first.keyboard.press("Escape");
    await ended(first);
    assert.equal(await storedJackpot(first), hex(path.join(dir, "jackpot.odf")), "both plays counted");

    await second.reload();
    await startGame(second);
    assert.equal(differs(after, await canvasPng(second, "second-tab-after")), 0,
                 "the reloaded second page shows the first's jackpot");
    await second.keyboard.press("Escape");
    await ended(second);
    assert.equal(await storedJackpot(second), hex(path.join(dir, "jackpot.odf")));
    await first.close();
    await second.close();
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
    await clearSaves(page);  // no jackpot kept, no screenshot yet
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
