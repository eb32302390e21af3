// On a phone, upright and on its side, and on a laptop: the picture fills the
// screen, and taps play as the headless game.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe } from "node:test";
import {
  test, useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, base, canvasPng, chromium, differs, findChromium,
  gameFolder, headless, launchArgs, out, pressPoint, press, rest,
} from "./lib.mjs";

useBrowser();

describe("on a phone, upright and on its side, and on a laptop", () => {
  const SPOT7 = pressPoint("card1_spot7"), SPOT19 = pressPoint("card1_spot19");
  let devices, expected;
  before(async () => {
    devices = await chromium.launch({ executablePath: findChromium(), headless: true, args: launchArgs });
    const steps = [["spots", ["press", ...SPOT7, "20", "press", ...SPOT19, "30"]],
                   ["quick", ["press", ...CARD1_QUICK, "40"]], ["played", ["press", ...PLAY_BUTTON, "60"]]];
    expected = {};
    const events = [];
    for (const [name, more] of steps) {
      events.push(...more);
      expected[name] = headless(`device-${name}`, gameFolder(`device-${name}`), events);
    }
  });
  after(async () => { await devices?.close(); });

  const screens = [
    { name: "phone upright", width: 390, height: 844, touch: true },
    { name: "phone on its side", width: 844, height: 390, touch: true },
    { name: "laptop", width: 1280, height: 800, touch: false },
  ];
  for (const d of screens) {
    test(`${d.name} (${d.width} x ${d.height}): the picture fills the screen, taps play as the headless game`, async () => {
      const context = await devices.newContext({
        viewport: { width: d.width, height: d.height }, deviceScaleFactor: d.touch ? 3 : 1,
        isMobile: d.touch, hasTouch: d.touch });
      const page = await context.newPage();
      await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
      assert.equal(await page.locator("#go").textContent(), d.touch ? "Tap to play" : "Click to play");
      const tap = async ([x, y]) => {
        const box = await page.locator("#view").boundingBox();
        const px = box.x + (x + 0.5) * box.width / 640, py = box.y + (y + 0.5) * box.height / 480;
        if (d.touch) await page.touchscreen.tap(px, py); else await page.mouse.click(px, py);
      };
      const shot = `device-${d.width}x${d.height}`;
      await page.screenshot({ path: path.join(out, `screen-${shot}-cover.png`) });
      // Upright, the cover and then the bar tell that on its side the table
      // is larger; on its side and on a laptop nothing does.
      const upright = d.touch && d.height > d.width;
      const told = () => page.evaluate(() => ["turn", "turn-bar"].map(id => !document.getElementById(id).hidden));
      assert.deepEqual(await told(), [upright, false], "the cover's word on turning the phone");
      if (d.touch) await page.tap("#cover"); else await page.click("#cover");
      await rest(page, 1);
      assert.deepEqual(await told(), [false, upright], "the bar's word on turning the phone");

      const box = await page.locator("#view").boundingBox();
      const filled = Math.max(box.width / d.width, box.height / d.height);
      assert.ok(filled >= 0.9, `the picture, ${box.width} x ${box.height}, fills ${filled} of the limiting side`);
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= d.width && box.y + box.height <= d.height,
                "the whole picture on the screen");
      const bar = await page.locator("#bar").boundingBox();
      const apart = bar.x >= box.x + box.width || bar.y >= box.y + box.height;
      assert.ok(apart && bar.x + bar.width <= d.width && bar.y + bar.height <= d.height,
                "the bar beside the picture, on the screen");

      await tap(SPOT7);
      await rest(page, 2);
      assert.deepEqual(await told(), [false, false], "said once, until the first press");
      await tap(SPOT19);
      await rest(page, 3);
      assert.equal(differs(expected.spots, await canvasPng(page, `${shot}-spots`)), 0, "two spots of card 1");
      if (d.touch) {
        // A second finger does nothing: the first lands on the message band,
        // where a press changes nothing, the second on spot 13.
        const box2 = await page.locator("#view").boundingBox();
        const point = ([x, y], id) => ({ x: box2.x + (x + 0.5) * box2.width / 640,
                                         y: box2.y + (y + 0.5) * box2.height / 480, id });
        const cdp = await context.newCDPSession(page);
        const band = point(pressPoint("message_band"), 0), spot13 = point(pressPoint("card1_spot13"), 1);
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [band] });
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [band, spot13] });
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await page.waitForTimeout(1500);
        assert.equal(differs(expected.spots, await canvasPng(page, `${shot}-two-fingers`)), 0,
                     "the second finger picked nothing");
        assert.equal(await page.evaluate(() => window.quorva.state), "resting");
      }
      await tap(CARD1_QUICK);
      await rest(page, 4);
      assert.equal(differs(expected.quick, await canvasPng(page, `${shot}-quick`)), 0, "the quick pick");
      await tap(PLAY_BUTTON);
      await rest(page, 5);
      await page.screenshot({ path: path.join(out, `screen-${shot}-played.png`) });
      assert.equal(differs(expected.played, await canvasPng(page, `${shot}-played`)), 0, "the play");
      await context.close();
    });
  }
});
