// The page's settings: the bar's pace and sound buttons switch them in the
// game, by the pointer or by Tab and Enter; they are kept in the page's
// storage as the settings file and come back with the next visit, where the
// brisk pace plays its notes a quarter as long (with keep = 0: a game kept as
// a session holds its pace, and the pace button sets the next game's there); the
// sound switched off before the page kept a settings file stays off.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import path from "node:path";
import { useBrowser, clearSaves, ended, keepFile, newPage, out, startGame, storedFile, waitFor } from "./lib.mjs";

useBrowser();

// The settings file as the page's storage holds it, and put there.
const storedSettings = async page => {
  const bytes = await storedFile(page, "settings.ini");
  return bytes === null ? null : new TextDecoder().decode(Uint8Array.from(bytes));
};
const storeSettings = (page, text) => keepFile(page, "settings.ini", new TextEncoder().encode(text));
const pressed = (page, id) => page.getAttribute(`#${id}`, "aria-pressed");
// The start of every note the page schedules, on its audio clock.
const countNotes = () => {
  window.noteStarts = [];
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (when, ...rest) {
    window.noteStarts.push(when);
    return start.call(this, when, ...rest);
  };
};

describe("the page's settings", () => {
  test("the pace and sound buttons: switched in the game, kept, and back at the next visit", async () => {
    const { page } = await newPage(countNotes);
    await clearSaves(page);
    await storeSettings(page, "[quorva]\nkeep = 0\n");
    await page.reload();
    await startGame(page);
    assert.equal(await pressed(page, "pace"), "false");
    assert.equal(await pressed(page, "sound"), "true");
    assert.equal(await page.title(), "Quorva");
    // The classic notes, half a second apart.
    const classic = await page.evaluate(() => window.noteStarts.slice(0, 2));
    assert.ok(Math.abs(classic[1] - classic[0] - 0.5) < 0.01, `classic notes at ${classic}`);

    await page.click("#pace");
    await waitFor(page, "the brisk pace", () => document.getElementById("pace").ariaPressed === "true");
    assert.equal(await page.title(), "Quorva \u2014 brisk");
    assert.match(await storedSettings(page), /^\[quorva\]\nkeep = 0\npace = brisk\n$/);
    // By the keyboard: Tab reaches the buttons, Enter presses.
    await page.focus("#sound");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "pace");
    await page.keyboard.press("Enter");
    await waitFor(page, "the classic pace", () => document.getElementById("pace").ariaPressed === "false");
    assert.match(await storedSettings(page), /pace = classic/);
    await page.click("#pace");
    await page.click("#sound");
    await waitFor(page, "the sound off", () => document.getElementById("sound").ariaPressed === "false");
    assert.equal(await page.title(), "Quorva \u2014 brisk, sound off");
    assert.equal(await storedSettings(page), "[quorva]\nkeep = 0\npace = brisk\nsound = off\n");
    await page.locator("#bar").screenshot({ path: path.join(out, "bar-brisk-sound-off.png") });
    await page.click("#end");
    await ended(page);

    // The next visit: both kept; the sound on again by the button, and the
    // brisk start-up's notes an eighth of a second apart.
    await page.reload();
    await startGame(page);
    assert.equal(await pressed(page, "pace"), "true", "the pace kept");
    assert.equal(await pressed(page, "sound"), "false", "the sound kept off");
    assert.equal(await page.evaluate(() => window.noteStarts.length), 0, "no note with the sound off");
    await page.click("#sound");
    await waitFor(page, "the sound on", () => document.getElementById("sound").ariaPressed === "true");
    await page.evaluate(() => { window.noteStarts = []; });
    const box = await page.locator("#view").boundingBox();
    await page.mouse.click(box.x + 43.5 * box.width / 640, box.y + 93.5 * box.height / 480);  // card 1's Quick Pick
    await waitFor(page, "the quick pick's notes", () => window.noteStarts.length >= 2);
    const brisk = await page.evaluate(() => window.noteStarts.slice(0, 2));
    assert.ok(Math.abs(brisk[1] - brisk[0] - 0.125) < 0.01, `brisk notes at ${brisk}`);
    await page.close();
  });

  test("the sound switched off before the settings file stays off", async () => {
    const { page } = await newPage();
    await clearSaves(page);
    await page.evaluate(() => localStorage.setItem("quorva-sound", "off"));
    await page.reload();
    await startGame(page);
    assert.equal(await pressed(page, "sound"), "false");
    assert.equal(await page.title(), "Quorva \u2014 sound off");
    // The game is kept as a session: the pace button keeps this game's pace
    // and writes the next game's; the sound's, pressed after it, writes the
    // settings file too.
    await page.click("#pace");
    await page.click("#sound");
    await waitFor(page, "the sound on", () => document.getElementById("sound").ariaPressed === "true");
    assert.equal(await pressed(page, "pace"), "false", "the pace of a kept session");
    assert.deepEqual((await storedSettings(page)).split("\n").sort(), ["", "[quorva]", "pace = brisk", "sound = on"]);
    await page.close();
  });
});
