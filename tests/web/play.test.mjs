// The browser build in headless Chromium, driven by Playwright: the cover,
// the resting table, a quick pick, a play and Escape, each picture held pixel
// for pixel against the headless game's picture of the same presses; the
// jackpot kept across a reload and when the page is left during a play; F12's
// downloaded pictures;
// storage that the browser refuses; the page's processor use at rest.
//
// Environment (scripts/web-test.sh sets it): QUORVA_SITE (the built site),
// QUORVA_SERVE (scripts/serve.sh),
// QUORVA_SNAP and QUORVA_PNGCMP (tools of the ordinary build), QUORVA_DATA
// (the data files), QUORVA_NODE_MODULES (where playwright-core is installed),
// QUORVA_CHROMIUM (optional: the browser, else chromium on PATH), QUORVA_OUT
// (where the pictures are left to look at).
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

const env = process.env;
const require = createRequire(path.join(env.QUORVA_NODE_MODULES, "noop.js"));
const { chromium } = require("playwright-core");

// The time of day both machines are held at, so their draws are the same.
const TIME_OF_DAY = 36020;
// Places to press, in game pixels, from the table the C++ and window tests
// read too.
const PLACES = new Map(
  fs.readFileSync(new URL("../places.csv", import.meta.url), "utf8")
    .split("\n")
    .filter((line) => line && !line.startsWith("#"))
    .map((line) => {
      const [name, x, y] = line.split(",");
      return [name, [Number(x), Number(y)]];
    }),
);
function place(name) {
  assert.ok(PLACES.has(name), `no place ${name} in tests/places.csv`);
  return PLACES.get(name);
}
const CARD1_QUICK = place("card1_quick");
const PLAY_BUTTON = place("play_button");
const DATA_FILES = ["quorva.fon", "tern.scr", "ternone.scr", "terntwo.scr"];

const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorva-web-"));
const out = env.QUORVA_OUT || work;
fs.mkdirSync(out, { recursive: true });

function findChromium() {
  if (env.QUORVA_CHROMIUM) return env.QUORVA_CHROMIUM;
  for (const dir of (env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error("no chromium on PATH (set QUORVA_CHROMIUM)");
}

// A folder holding the game's data files (and the given jackpot file).
function gameFolder(name, jackpotFrom) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  for (const f of DATA_FILES) fs.copyFileSync(path.join(env.QUORVA_DATA, f), path.join(dir, f));
  if (jackpotFrom) fs.copyFileSync(path.join(jackpotFrom, "jackpot.odf"), path.join(dir, "jackpot.odf"));
  return dir;
}

// The headless game's last picture after the events, in `dir`.
function headless(name, dir, events) {
  const png = path.join(out, `expected-${name}.png`);
  execFileSync(env.QUORVA_SNAP, [png, "--time", "36000", "--fixed-time-of-day", String(TIME_OF_DAY), ...events],
               { cwd: dir, stdio: ["ignore", "ignore", "inherit"] });
  return png;
}

// How many pixels differ; 0 when the pictures are the same.
function differs(expected, actual) {
  try {
    execFileSync(env.QUORVA_PNGCMP, [expected, actual], { stdio: ["ignore", "pipe", "pipe"] });
    return 0;
  } catch (e) {
    if (e.status !== 1) throw new Error(`cannot compare ${expected} ${actual}: ${e.stderr}`);
    return Number(String(e.stdout).trim());
  }
}

let server, browser, base;

before(async () => {
  server = spawn("bash", [env.QUORVA_SERVE, env.QUORVA_SITE, "0"],
                 { stdio: ["ignore", "pipe", "inherit"] });
  base = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", d => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    server.on("exit", code => reject(new Error(`the server ended (${code})`)));
  });
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(work, "profile-")), {
    executablePath: findChromium(), headless: true, args, viewport: { width: 1024, height: 768 },
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (!env.QUORVA_OUT) fs.rmSync(work, { recursive: true, force: true });
});

// --- driving the page ---------------------------------------------------------

async function waitFor(page, what, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
  } catch (e) {
    const state = await page.evaluate(() => JSON.stringify(window.quorva)).catch(() => "?");
    throw new Error(`${what}: not reached within ${timeout} ms (page: ${state})`);
  }
}
// The game at rest for the n-th time since its page loaded.
const rest = (page, n) => waitFor(page, `rest ${n}`, k => window.quorva.state === "resting" &&
                                  window.quorva.rests >= k, n);
const ended = page => waitFor(page, "the end", () => window.quorva.state === "ended");

async function startGame(page) {
  await page.click("#cover");
  await rest(page, 1);
}

// A left press on the game's pixel (x, y).
async function press(page, [x, y]) {
  const box = await page.locator("#screen").boundingBox();
  await page.mouse.click(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480);
}

// The canvas as PNG, pixel for pixel at 640 x 480.
async function canvasPng(page, name) {
  const url = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  const file = path.join(out, `page-${name}.png`);
  fs.writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
  return file;
}

const storedJackpot = page => page.evaluate(() => localStorage.getItem("quorva:jackpot.odf"));
const hex = file => fs.readFileSync(file).toString("hex");

async function newPage(initScript) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", m => lines.push(m.text()));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${base}?timeofday=${TIME_OF_DAY}`);
  return { page, lines };
}

// --- the tests -------------------------------------------------------------------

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
    assert.equal(await page.locator("#cover").textContent(), "Click to play");
    await startGame(page);
    assert.equal((await page.locator("#screen").boundingBox()).width, 1280, "scaled by two");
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
    assert.equal(await page.locator("#cover").textContent(), "Click to play again");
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
    fs.writeFileSync(path.join(out, "idle-page.txt"), share.toFixed(2));
    assert.equal(await page.evaluate(() => window.quorva.state), "resting");
    assert.ok(share < 2, `the resting page used ${share.toFixed(2)}% of a core`);
    // The scale is chosen again when the page changes size: the largest
    // whole one that fits, never below 1.
    for (const [width, height, scale] of [[1950, 1500, 3], [1300, 959, 1], [1300, 960, 2], [500, 400, 1]]) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction(w => document.getElementById("screen").getBoundingClientRect().width === w,
                                 640 * scale, { timeout: 5000 });
    }
    await page.close();
  });

  // Storage that the browser refuses is the jackpot file failing: the game's
  // own report, then the end after a key.
  const refusals = [
    { name: "unreadable at start", report: "Permission denied in module jackpot", atStart: true,
      script: () => Object.defineProperty(window, "localStorage", {
        get() { throw new DOMException("refused", "SecurityError"); } }) },
    { name: "full at a save", report: "Disk full in module jackpot", atStart: false,
      script: () => { Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError"); }; } },
    { name: "refused at a save", report: "Permission denied in module jackpot", atStart: false,
      script: () => { Storage.prototype.setItem = () => {
        throw new DOMException("refused", "SecurityError"); }; } },
  ];
  for (const c of refusals) {
    test(`storage ${c.name} gives the game's report`, async () => {
      const { page, lines } = await newPage(c.script);
      await page.click("#cover");
      if (!c.atStart) {
        await rest(page, 1);
        await page.keyboard.press("Escape");  // the game saves its jackpot as it ends
      }
      const deadline = Date.now() + 30000;
      while (!lines.some(l => l.includes(c.report)) && Date.now() < deadline) await page.waitForTimeout(100);
      assert.ok(lines.some(l => l.includes(c.report)), `no "${c.report}" in ${JSON.stringify(lines)}`);
      assert.ok(lines.some(l => l.includes("Hit any key to return to system")));
      await page.screenshot({ path: path.join(out, `screen-report-${c.name.replaceAll(" ", "-")}.png`) });
      await page.keyboard.press("x");
      await ended(page);
      assert.equal(await page.evaluate(() => window.quorva.status), 1);
      await page.close();
    });
  }
});
