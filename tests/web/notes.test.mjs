// The page's start-up notes, timed on its audio clock, then its rest; the
// scale chosen again as the page changes size. The notes keep real time, so
// this file runs alone.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import { newPage, out, startGame, test, useBrowser } from "./lib.mjs";

useBrowser();

describe("the page's notes", () => {
  test("the start-up notes are square waves of 0.5 s, sounding 7/8, one after another; then the page rests without using the processor", async () => {
    // Every note the page schedules, on the audio clock.
    const { page } = await newPage(() => {
      window.notesHeard = [];
      const start = OscillatorNode.prototype.start, stop = OscillatorNode.prototype.stop;
      OscillatorNode.prototype.start = function (when) {
        this.heard = { type: this.type, frequency: this.frequency.value, start: when };
        window.notesHeard.push(this.heard);
        return start.call(this, when);
      };
      OscillatorNode.prototype.stop = function (when) {
        if (this.heard && this.heard.stop === undefined) this.heard.stop = when;
        return stop.call(this, when);
      };
    });
    await startGame(page);
    const notes = await page.evaluate(() => window.notesHeard);
    const pitches = new Set([1047, 1175, 1319, 1397, 1568, 1760, 1976]);
    assert.ok(notes.length >= 10, `${notes.length} start-up notes`);
    notes.forEach((n, i) => {
      assert.equal(n.type, "square");
      assert.ok(pitches.has(n.frequency), `note ${i} at ${n.frequency} Hz`);
      assert.ok(Math.abs(n.stop - n.start - 0.4375) < 1e-6, `note ${i} sounds ${n.stop - n.start} s`);
      if (i > 0) {
        const gap = n.start - notes[i - 1].start;
        // The audio clock moves in steps of its buffers.
        assert.ok(gap > 0.46 && gap < 0.6, `note ${i} starts ${gap} s after the one before`);
      }
    });
    const mean = (notes[notes.length - 1].start - notes[0].start) / (notes.length - 1);
    assert.ok(Math.abs(mean - 0.5) < 0.02, `the notes start ${mean} s apart on average`);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find(m => m.name === "TaskDuration").value;
    const seconds = 5;
    const t0 = await busy();
    await page.waitForTimeout(seconds * 1000);
    const share = 100 * (await busy() - t0) / seconds;
    console.log(`idle page: ${share.toFixed(2)}% of one core (renderer main thread, ${seconds} s at rest)`);
    fs.writeFileSync(path.join(out, "idle-main-thread.txt"), share.toFixed(2));
    assert.equal(await page.evaluate(() => window.quorva.state), "resting");
    assert.ok(share < 2, `the resting page used ${share.toFixed(2)}% of a core`);
    // The scale is chosen again when the page changes size: a whole one
    // while it fills 90% of the room beside the bar (50 pixels), else all
    // of the room.
    for (const [width, height, shown] of [[1950, 1500, 1920], [1300, 960, 1250], [500, 400, 466]]) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction(w => document.getElementById("view").getBoundingClientRect().width === w,
                                 shown, { timeout: 5000 }).catch(async () => {
        assert.fail(`at ${width} x ${height}: ${await page.evaluate(() =>
          document.getElementById("view").getBoundingClientRect().width)} wide, not ${shown}`);
      });
    }
    await page.close();
  });

  // Storage that the browser refuses is the jackpot file failing: the game's
});
