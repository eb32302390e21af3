// After one visit the page plays without the network; a new build replaces
// the old one whole; the page can be installed as an app.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import {
  test, useBrowser, CARD1_QUICK, PLAY_BUTTON, TIME_OF_DAY, browser, canvasPng, differs, ended, env, gameFolder,
  headless, hex, newPage, offlineReady, press, rest, serveCopy, startGame, storedJackpot,
  clearSaves,
} from "./lib.mjs";

useBrowser();

describe("the page offline, updated and installed", () => {
  // From the first rest: card 1's quick pick, a play and Escape.
  const quickPickPlayAndEnd = async page => {
    await press(page, CARD1_QUICK);
    await rest(page, 2);
    await press(page, PLAY_BUTTON);
    await rest(page, 3);
    await page.keyboard.press("Escape");
    await ended(page);
  };

  test("after one visit the game starts and plays without the network, from the saved jackpot", async () => {
    const dir = gameFolder("offline");
    headless("offline-played", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
    const again = headless("offline-again", gameFolder("offline-again", dir), []);
    const { page } = await newPage();
    await offlineReady(page);
    await clearSaves(page);
    await page.reload();
    await startGame(page);
    await quickPickPlayAndEnd(page);
    const saved = await storedJackpot(page);
    assert.equal(saved, hex(path.join(dir, "jackpot.odf")));
    await browser.setOffline(true);
    try {
      await page.reload();
      await startGame(page);
      assert.equal(differs(again, await canvasPng(page, "offline")), 0, "the table offline, with the saved jackpot");
      await quickPickPlayAndEnd(page);
      assert.notEqual(await storedJackpot(page), saved, "the play offline grew the jackpot");
    } finally {
      await browser.setOffline(false);
    }
    await page.close();
  });

  test("a new build replaces the old one whole at the next visit, and the jackpot stays", async () => {
    const site = await serveCopy("update");
    const page = await browser.newPage();
    try {
      const visit = () => page.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
      await visit();
      await offlineReady(page);
      await startGame(page);
      await page.keyboard.press("Escape");
      await ended(page);
      const saved = await storedJackpot(page);
      assert.ok(saved, "a jackpot kept by the first build");
      // The second build: its page and its script changed, stamped as the
      // build stamps it.
      const html = path.join(site.dir, "index.html");
      fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("<title>Quorva</title>",
        '<title>Quorva</title>\n<meta name="quorva-build" content="two">'));
      fs.appendFileSync(path.join(site.dir, "quorva.js"), '\nwindow.quorvaBuild = "two";\n');
      execFileSync("cmake", [`-DSITE=${site.dir}`, "-P", env.QUORVA_STAMP]);
      await page.goto("about:blank");
      await visit();
      // The visit may show the first build's cover a moment, then the page
      // is loaded again from the second: never the one's page with the
      // other's script.
      const which = () => page.evaluate(() =>
        [!!document.querySelector('meta[name="quorva-build"]'), window.quorvaBuild === "two"]).catch(() => null);
      const deadline = Date.now() + 30000;
      let seen;
      while (Date.now() < deadline) {
        seen = await which();
        if (seen) assert.equal(seen[0], seen[1], "a page and a script of the same build");
        if (seen && seen[0] && seen[1]) break;
        await page.waitForTimeout(100);
      }
      assert.deepEqual(seen, [true, true], "the second build runs");
      await startGame(page);
      assert.equal(await storedJackpot(page), saved, "the jackpot as the first build kept it");
      assert.equal((await page.evaluate(() => caches.keys())).length, 1, "the first build's cache is gone");
    } finally {
      await page.close();
      site.stop();
    }
  });

  test("installable: the manifest parses, names the icons, and nothing stands in the way", async () => {
    const { page } = await newPage();
    await offlineReady(page);
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, [], "manifest errors");
    const icons = JSON.parse(manifest.data).icons;
    assert.ok(icons.some(i => i.sizes === "192x192"), "an icon of 192");
    assert.ok(icons.some(i => i.sizes.includes("512x512") && (i.purpose || "any").includes("any")), "one of 512");
    assert.ok(icons.some(i => i.purpose === "maskable"), "a maskable icon");
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const favicon = await page.evaluate(async () => {
      const r = await fetch(document.querySelector('link[rel="icon"]').href);
      return [r.status, r.headers.get("content-type")];
    });
    assert.deepEqual(favicon, [200, "image/png"]);
    await page.close();
  });
});
