// The page's bar of keys (the picture, the sound off, hurry, fullscreen, the
// end), and its processor use at rest.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import {
  test, useBrowser, CARD1_QUICK, HITS_TIME_OF_DAY, PLAY_BUTTON, browser, canvasPng, differs, ended, measure,
  newPage, out, press, profile, rest, startGame, waitFor,
  clearSaves,
} from "./lib.mjs";

useBrowser();

describe("the page's bar and its rest", () => {
  test("MendSettingKeptBeforeShown: the bar: the picture, the sound off and kept so, hurry, the end", async () => {
    const { page } = await newPage(() => {
      window.notesStarted = 0;
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (...a) { ++window.notesStarted; return start.apply(this, a); };
      // The order of the storage's completed writes and the bar's changes.
      window.order = [];
      const complete = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, "oncomplete");
      Object.defineProperty(IDBTransaction.prototype, "oncomplete", {
        ...complete,
        set(f) { complete.set.call(this, f && (e => { window.order.push("kept"); return f(e); })); },
      });
    }, HITS_TIME_OF_DAY);
    await clearSaves(page);
    await page.reload();
    await startGame(page);
    assert.ok(await page.evaluate(() => window.notesStarted) > 0, "the start-up notes sound");

    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), page.click("#shot")]);
    const shot = path.join(out, "download-bar.png");
    await download.saveAs(shot);
    assert.equal(differs(await canvasPng(page, "bar-shot"), shot), 0, "the picture is the canvas");

    // Fullscreen by the bar and out again by F11, the table still at rest.
    await page.click("#full");
    await waitFor(page, "fullscreen", () => document.fullscreenElement === document.documentElement);
    await page.keyboard.press("F11");
    await waitFor(page, "out of fullscreen", () => document.fullscreenElement === null);
    assert.equal(await page.evaluate(() => window.quorva.state), "resting");

    // The button shows the sound off only once the storage holds it, so a
    // reload at once finds it off.
    await page.evaluate(() => {
      window.order = [];
      new MutationObserver(() => window.order.push(`shown ${document.getElementById("sound").ariaPressed}`))
        .observe(document.getElementById("sound"), { attributeFilter: ["aria-pressed"] });
    });
    await page.click("#sound");
    await waitFor(page, "the sound off", () => document.getElementById("sound").ariaPressed === "false");
    const order = await page.evaluate(() => window.order);
    assert.ok(order.indexOf("kept") >= 0 && order.indexOf("kept") < order.indexOf("shown false"),
              `kept before it shows: ${order}`);
    await page.reload();
    const t0 = Date.now();
    await startGame(page);
    assert.equal(await page.getAttribute("#sound", "aria-pressed"), "false", "still off after a reload");
    const startUp = (Date.now() - t0) / 1000;
    assert.equal(await page.evaluate(() => window.notesStarted), 0, "no note with the sound off");
    assert.ok(startUp > 8, `the silent start-up notes kept their time (${startUp} s)`);

    // The same play twice (the time of day is held, so the same draw, with
    // two hits and their four pauses), the second hurried: it ends seconds
    // sooner.
    await press(page, CARD1_QUICK);
    await rest(page, 2);
    const play = async hurry => {
      const rests = await page.evaluate(() => window.quorva.rests);
      const t = Date.now();
      await press(page, PLAY_BUTTON);
      if (hurry) {
        await page.waitForTimeout(300);
        await page.click("#hurry");
      }
      await rest(page, rests + 1);
      return (Date.now() - t) / 1000;
    };
    const plain = await play(false), hurried = await play(true);
    assert.ok(hurried < plain - 2, `a hurried play took ${hurried} s, a plain one ${plain} s`);

    await page.click("#end");
    await ended(page);
    assert.equal(await page.evaluate(() => window.quorva.status), 0);
    await page.close();
  });

  // --- at rest ---------------------------------------------------------------

  // MendWebPadsAsleep: the browser's own process is measured too, where its
  // polling of the pads runs: the whole browser with the resting page against
  // the whole browser with a blank page, its listener of pads gone once the
  // page has been left alone.
  test("MendWebPadsAsleep: at rest the page costs at most twice a blank page, and keeps no audio running", async () => {
    const seconds = 8;
    const blank = await browser.newPage();
    await blank.goto("data:text/html,<!doctype html><body style='margin:0;background:#000'>" +
                     "<canvas width=640 height=480></canvas>");
    await blank.waitForTimeout(1000);
    const b = await measure(profile, seconds);
    await blank.close();
    const { page } = await newPage();
    await clearSaves(page);  // the sound on: the first test switched it off
    await page.reload();
    await startGame(page);
    await waitFor(page, "the audio asleep", () => window.quorva.audio === "suspended", null, 15000);
    await waitFor(page, "the pads no longer listened for", () => !window.quorva.hearing(), null, 30000);
    await page.waitForTimeout(1000);
    // A page that is really awake is awake at every look. A loaded machine
    // (every suite at once) lends the renderer a tick or two now and then,
    // and some seconds after a page's start the browser does its own work
    // for it (a burst of its thread pools', about 4 s of it): a look over the
    // bounds is taken again, up to four looks, and the quietest is held.
    const quiet = k => k.renderer.cpu <= 2 * b.renderer.cpu + 0.6 && k.renderer.wakeups <= 2 * b.renderer.wakeups + 30;
    const load = k => k.renderer.cpu + k.renderer.wakeups / 100;
    let g = await measure(profile, seconds);
    for (let look = 1; look < 4 && !quiet(g); ++look) {
      const again = await measure(profile, seconds);
      if (load(again) < load(g)) g = again;
    }
    assert.equal(await page.evaluate(() => window.quorva.state), "resting");
    const fig = k => `${(k?.cpu ?? 0).toFixed(2)}% of a core, ${(k?.wakeups ?? 0).toFixed(0)} wakeups a second`;
    const all = k => Object.values(k).reduce((n, p) => n + p.wakeups, 0);
    const line = `page ${fig(g.renderer)} (audio service ${fig(g.audio)}), ` +
                 `blank canvas page ${fig(b.renderer)} (audio service ${fig(b.audio)}): renderers, ${seconds} s; ` +
                 `the whole browser ${all(g).toFixed(0)} wakeups a second with the page, ${all(b).toFixed(0)} with the blank page`;
    console.log(`idle: ${line}`);
    fs.writeFileSync(path.join(out, "idle-page.txt"), line);
    // One tick of the process clock is 0.125% of a core over 8 s, and the
    // browser's other renderers wake now and then: the bounds allow a few
    // (four ticks; a resting page here takes two or three).
    // An audio stream left open costs the renderer about 1% and 190 wakeups
    // a second, and the audio service 2% and 120.
    assert.ok(quiet(g), `the resting page: ${line}`);
    assert.ok((g.audio?.cpu ?? 0) <= 0.4 && (g.audio?.wakeups ?? 0) <= 20, `the audio at rest: ${line}`);
    // Polled pads cost the browser's process some 250 wakeups a second; a
    // blank page's whole browser, 15 to 70.
    assert.ok(all(g) <= 2 * all(b) + 40, `the whole browser at rest: ${line}`);

    // A pad plugged in while the page is left alone is heard from the
    // page's next input on (a test double of the pads, as in the play's test).
    const plug = () => page.evaluate(() => {
      const pad = { index: 0, id: "test pad", mapping: "standard", connected: true, timestamp: 0,
                    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), axes: [0, 0, 0, 0] };
      navigator.getGamepads = () => [pad, null, null, null];
      dispatchEvent(new Event("gamepadconnected"));
      return window.quorva.pads();
    });
    assert.equal(await plug(), false, "not heard while the page is left alone");
    await page.keyboard.press("Shift");  // the page's, the game never sees it
    assert.equal(await page.evaluate(() => window.quorva.hearing()), true, "heard again at an input");
    assert.equal(await plug(), true, "a pad plugged in then is polled");
    await page.close();
  });
});
