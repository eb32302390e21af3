// The page's kept sessions, with the desktop's recording engine: a recording
// made on the desktop watches in the page to the picture the desktop's
// replay gives of it, the page's jackpot untouched; a game of the page is
// kept in its storage (the newest 20) and saved as a file that the desktop
// replays.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import {
  useBrowser, CARD1_QUICK, canvasPng, differs, env, gameFolder, newPage, out, press, rest, startGame, storedJackpot,
  waitFor,
} from "./lib.mjs";

useBrowser();

const DESKTOP_SESSION = new URL("../windows/session-linux.txt", import.meta.url).pathname;

// The desktop game's replay of a recording in `dir`, with its last picture.
function replay(dir, recording, picture) {
  const run = spawnSync(env.QUORVA_GAME, ["--replay", recording, "--picture", picture],
                        { cwd: dir, encoding: "utf8" });
  assert.equal(run.status, 0, `the desktop's replay of ${recording}: ${run.stderr}`);
  return picture;
}

describe("the page's sessions", () => {
  test("a recording made on the desktop watches in the page as the desktop replays it", async () => {
    const dir = gameFolder("desktop");
    // The jackpot the recording started with: 2500.0000.
    fs.writeFileSync(path.join(dir, "jackpot.odf"), Buffer.from("40787d0100000000", "hex"));
    const expected = replay(dir, DESKTOP_SESSION, path.join(out, "expected-watched.png"));

    const { page, lines } = await newPage();
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem("quorva:jackpot.odf", "0100000000000000");
    });
    await page.setInputFiles("#recording-file", DESKTOP_SESSION);
    await waitFor(page, "the watch", () => window.quorva.watching && window.quorva.state === "running");
    // On at once past both plays to the end, whose picture stays.
    for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowRight");
    await rest(page, 1);
    assert.equal(differs(expected, await canvasPng(page, "watched")), 0,
                 `the watch's last picture is the desktop replay's (${lines.join("; ")})`);
    await page.keyboard.press("x");
    await waitFor(page, "the watch's end", () => window.quorva.state === "ended");
    assert.equal(await page.evaluate(() => window.quorva.status), 0);
    assert.equal(await storedJackpot(page), "0100000000000000", "the watch left the page's jackpot alone");
    assert.deepEqual(await page.evaluate(() => QuorvaSessions.names()), [], "a watch keeps no session");
    await page.close();
  });

  test("a game of the page is kept, the oldest beyond 20 removed, and saved as a file the desktop replays",
       async () => {
    const { page } = await newPage();
    await page.evaluate(() => {
      localStorage.clear();
      for (let i = 10; i < 30; ++i) localStorage.setItem(`quorva-session:2000-01-01_00-00-${i}.txt`, "old");
    });
    await startGame(page);
    await press(page, CARD1_QUICK);
    await rest(page, 2);
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }),
                                          page.click("#save-session")]);
    const saved = path.join(out, download.suggestedFilename());
    await download.saveAs(saved);
    assert.match(download.suggestedFilename(), /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.txt$/);
    const names = await page.evaluate(() => QuorvaSessions.names());
    assert.equal(names.length, 20);
    assert.equal(names[0], "2000-01-01_00-00-11.txt", "the oldest session is gone");
    assert.equal(names.at(-1), download.suggestedFilename());
    const shown = await canvasPng(page, "kept");
    await page.screenshot({ path: path.join(out, "screen-sessions-bar.png") });

    // The page's first game started with no jackpot file: so does the replay.
    const dir = gameFolder("page-session");
    const replayed = replay(dir, saved, path.join(out, "replayed-page-session.png"));
    assert.equal(differs(shown, replayed), 0, "the desktop's replay ends on the page's picture");
    await page.close();
  });

  test("a storage full of old sessions makes room for this one and for the jackpot", async () => {
    const { page, lines } = await newPage();
    const filled = await page.evaluate(() => {
      localStorage.clear();
      const big = "x".repeat(512 * 1024);
      let n = 0;
      try {
        for (; n < 1000; ++n) localStorage.setItem(`quorva-session:2000-01-01_00-${String(n).padStart(5, "0")}.txt`, big);
      } catch (e) { /* full */ }
      return n;
    });
    assert.ok(filled > 1 && filled < 1000, `${filled} old sessions fill the storage`);
    await startGame(page);
    await page.waitForTimeout(1500);  // the session kept
    await page.keyboard.press("Escape");
    await waitFor(page, "the end", () => window.quorva.state === "ended");
    assert.equal(await page.evaluate(() => window.quorva.status), 0);
    assert.notEqual(await storedJackpot(page), null, "the jackpot was saved");
    const names = await page.evaluate(() => QuorvaSessions.names());
    assert.match(names.at(-1), /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.txt$/, "this game is kept, newest");
    assert.ok(names.length <= 20);
    assert.deepEqual(lines.filter(l => l.includes("not kept")), []);
    await page.close();
  });
});
