// The browser build in headless Chromium, driven by Playwright: the cover,
// the resting table, a quick pick, a play and Escape, each picture held pixel
// for pixel against the headless game's picture of the same presses; the
// jackpot kept across a reload and when the page is left during a play; F12's
// downloaded pictures;
// storage that the browser refuses, and reports from deep in the game; the
// page's processor use at rest; the browser's file table held to the file
// tables' contract.
//
// Environment (scripts/web-test.sh sets it): QUORVA_SITE (the built site),
// QUORVA_SERVE (scripts/serve.sh),
// QUORVA_SNAP and QUORVA_PNGCMP (tools of the ordinary build), QUORVA_DATA
// (the data files), QUORVA_NODE_MODULES (where playwright-core is installed),
// QUORVA_CHROMIUM (optional: the browser, else chromium on PATH), QUORVA_OUT
// (where the pictures are left to look at).
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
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
// One where card 1's quick pick and the play's draw share two numbers.
const HITS_TIME_OF_DAY = 36100;
// Points to press, in game pixels, from the table the C++ and window tests
// read too.
const PRESS_POINTS = new Map(
  fs.readFileSync(new URL("../press_points.csv", import.meta.url), "utf8")
    .split("\n")
    .filter((line) => line && !line.startsWith("#"))
    .map((line) => {
      const [name, x, y] = line.split(",");
      return [name, [Number(x), Number(y)]];
    }),
);
function pressPoint(name) {
  assert.ok(PRESS_POINTS.has(name), `no press point ${name} in tests/press_points.csv`);
  return PRESS_POINTS.get(name);
}
const CARD1_QUICK = pressPoint("card1_quick");
const PLAY_BUTTON = pressPoint("play_button");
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

// The headless game's last picture after the events, in `dir`; the game
// ends with `status` (1 after an error report).
function headless(name, dir, events, status = 0) {
  const png = path.join(out, `expected-${name}.png`);
  const run = spawnSync(env.QUORVA_SNAP, [png, "--time", "36000", "--fixed-time-of-day", String(TIME_OF_DAY),
                                          ...events], { cwd: dir, stdio: ["ignore", "ignore", "inherit"] });
  if (run.status !== status) throw new Error(`quorva_snap ${name} ended with ${run.status}, not ${status}`);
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

let server, browser, base, profile, launchArgs;

before(async () => {
  ({ proc: server, url: base } = await serve(env.QUORVA_SITE));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  launchArgs = args;
  profile = fs.mkdtempSync(path.join(work, "profile-"));
  browser = await chromium.launchPersistentContext(profile, {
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
  const box = await page.locator("#view").boundingBox();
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

async function newPage(initScript, timeOfDay = TIME_OF_DAY) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", m => lines.push(m.text()));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${base}?timeofday=${timeOfDay}`);
  return { page, lines };
}

// A second server, of a copy of the site in a folder of its own: an origin
// with no service worker yet, whose files a test may change.
async function serveCopy(name) {
  const dir = path.join(work, name);
  fs.cpSync(env.QUORVA_SITE, dir, { recursive: true });
  const { proc, url } = await serve(dir);
  return { dir, url, stop: () => proc.kill() };
}

// Serves the folder on a free port of 127.0.0.1: the server and its address.
async function serve(dir) {
  const proc = spawn("bash", [env.QUORVA_SERVE, dir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let text = "";
    proc.stdout.on("data", d => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    proc.on("exit", code => reject(new Error(`the server ended (${code})`)));
  });
  return { proc, url };
}

// Until the page's service worker has kept the build and controls the page.
const offlineReady = page => waitFor(page, "the service worker", () =>
  navigator.serviceWorker.controller !== null, null, 30000);

// Chromium's processes under the one whose profile is `profile`: each with
// its kind (browser, renderer, gpu-process, audio, utility, zygote, ...).
function processesOf(profile) {
  const all = [];
  for (const pid of fs.readdirSync("/proc").filter(d => /^\d+$/.test(d))) {
    try {
      // Chromium's children rewrite their command line as one string.
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const type = (cmd.find(a => a.startsWith("--type=")) || "--type=browser").slice(7);
      const audio = cmd.some(a => a.includes("audio.mojom.AudioService"));
      all.push({ pid: Number(pid), ppid, type: audio ? "audio" : type, cmd });
    } catch { /* gone */ }
  }
  const root = all.find(p => p.type === "browser" && p.cmd.some(a => a.includes(profile)));
  if (!root) throw new Error(`no browser of ${profile}`);
  const mine = new Set([root.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grown = true; }
  }
  return all.filter(p => mine.has(p.pid));
}

// Processor ticks (user and system, all threads) and wakeups (context
// switches of all threads) of a process so far.
function usage(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    let wakeups = 0;
    for (const t of fs.readdirSync(`/proc/${pid}/task`)) {
      const st = fs.readFileSync(`/proc/${pid}/task/${t}/status`, "utf8");
      wakeups += Number(st.match(/^voluntary_ctxt_switches:\s*(\d+)/m)[1]) +
                 Number(st.match(/^nonvoluntary_ctxt_switches:\s*(\d+)/m)[1]);
    }
    return { ticks: Number(f[11]) + Number(f[12]), wakeups };
  } catch {
    return { ticks: 0, wakeups: 0 };
  }
}

// Over `seconds`: the share of one core and the wakeups a second of every
// process of each kind.
async function measure(profile, seconds) {
  const hz = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
  const procs = processesOf(profile);
  const before = new Map(procs.map(p => [p.pid, usage(p.pid)]));
  await new Promise(r => setTimeout(r, seconds * 1000));
  const kinds = {};
  for (const p of processesOf(profile)) {
    const a = before.get(p.pid) || { ticks: 0, wakeups: 0 }, b = usage(p.pid);
    const k = kinds[p.type] ||= { cpu: 0, wakeups: 0, count: 0 };
    k.cpu += 100 * (b.ticks - a.ticks) / hz / seconds;
    k.wakeups += (b.wakeups - a.wakeups) / seconds;
    k.count += 1;
  }
  return kinds;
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

  // A page the browser hides or freezes may be ended without another event:
  // the play in progress is settled at once and kept, and the game goes on.
  for (const c of [
    { name: "hidden", hide: () => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    } },
    { name: "frozen", hide: () => document.dispatchEvent(new Event("freeze")) },
  ]) {
    test(`MendWebKeepsThePlayInHand: a page ${c.name} during a play keeps the play at once and plays on`, async () => {
      const dir = gameFolder(`rushed-${c.name}`);
      headless(`rushed-${c.name}`, dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
      const { page } = await newPage();
      await page.evaluate(() => localStorage.clear());
      await startGame(page);
      await press(page, CARD1_QUICK);
      await rest(page, 2);
      await press(page, PLAY_BUTTON);
      await page.waitForTimeout(700);  // the balls are rolling
      assert.equal(await page.evaluate(() => window.quorva.state), "running");
      await page.evaluate(c.hide);
      // The roll alone takes seconds; settled, the play is kept at once.
      await rest(page, 3);
      assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")));
      assert.equal(await page.evaluate(() => window.quorva.state), "resting", "the game goes on");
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
    await first.evaluate(() => localStorage.clear());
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

  // Storage that the browser refuses is the jackpot file failing as a disk
  // fails (MendWebStorageIsADisk): the game's own report, then the end after
  // a key.
  const refusals = [
    { name: "unreadable at start", report: "Path/File access error in module jackpot", atStart: true,
      script: () => Object.defineProperty(window, "localStorage", {
        get() { throw new DOMException("refused", "SecurityError"); } }) },
    { name: "full at a save", report: "Disk full in module jackpot", atStart: false,
      script: () => { Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError"); }; } },
    { name: "refused at a save", report: "Path/File access error in module jackpot", atStart: false,
      script: () => { Storage.prototype.setItem = () => {
        throw new DOMException("refused", "SecurityError"); }; } },
  ];
  for (const c of refusals) {
    test(`MendWebStorageIsADisk: storage ${c.name} gives the game's report`, async () => {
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

  // A report can come from deep in the drawing code; the wait for its key
  // suspends the program there as anywhere.
  test("a damaged panel image gives the game's report, and a key ends it", async () => {
    const site = await serveCopy("damaged");
    const page = await browser.newPage();
    const lines = [];
    page.on("console", m => lines.push(m.text()));
    try {
      fs.truncateSync(path.join(site.dir, "tern.scr"), 100);
      await page.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
      await page.click("#cover");
      const deadline = Date.now() + 30000;
      const said = () => lines.some(l => l.includes("in module ternscrn")) &&
                         lines.some(l => l.includes("Hit any key to return to system"));
      while (!said() && Date.now() < deadline) await page.waitForTimeout(100);
      assert.ok(said(), `no report of ternscrn in ${JSON.stringify(lines)}`);
      await page.waitForTimeout(500);
      assert.notEqual(await page.evaluate(() => window.quorva.state), "ended", "the report waits for a key");
      await page.keyboard.press("x");
      await ended(page);
      assert.equal(await page.evaluate(() => window.quorva.status), 1);
    } finally {
      await page.close();
      site.stop();
    }
  });

  // MendWebReportsWait: every function that may end in a report is
  // instrumented for the wait, however deep: a report from the money sums
  // (a stored jackpot at the top of the range makes the next play's 0.01
  // too much) or from the font drawing (a damaged font file) waits for its
  // key, as the headless game shows it, instead of trapping.
  const deepReports = [
    { name: "overflow", report: "Overflow in module quorva",
      jackpot: Buffer.from("cdffffffffffff7f", "hex"),  // the largest amount less 50 units
      events: ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"] },
    { name: "font", report: "Illegal function call in module pfnts", damage: "quorva.fon", events: [] },
  ];
  for (const c of deepReports) {
    test(`MendWebReportsWait: the report "${c.report}" from deep in the game waits for a key, as the headless game shows it`, async () => {
      const dir = gameFolder(`deep-${c.name}`);
      if (c.jackpot) fs.writeFileSync(path.join(dir, "jackpot.odf"), c.jackpot);
      if (c.damage) fs.truncateSync(path.join(dir, c.damage), 100);
      // The headless game's events end with an Escape, which the report
      // takes as its key.
      const expected = headless(`deep-${c.name}`, dir, c.events, 1);
      const site = await serveCopy(`deep-${c.name}`);
      const page = await browser.newPage();
      const lines = [], errors = [];
      page.on("console", m => lines.push(m.text()));
      page.on("pageerror", e => errors.push(String(e)));
      try {
        if (c.damage) fs.truncateSync(path.join(site.dir, c.damage), 100);
        await page.goto(`${site.url}?timeofday=${TIME_OF_DAY}`);
        await page.evaluate(hex => hex ? localStorage.setItem("quorva:jackpot.odf", hex)
                                       : localStorage.clear(), c.jackpot?.toString("hex"));
        await page.reload();
        await page.click("#cover");
        if (c.jackpot) {
          await rest(page, 1);
          await press(page, CARD1_QUICK);
          await rest(page, 2);
          await press(page, PLAY_BUTTON);
        }
        const deadline = Date.now() + 30000;
        const said = () => lines.some(l => l.includes(c.report)) &&
                           lines.some(l => l.includes("Hit any key to return to system"));
        while (!said() && Date.now() < deadline) await page.waitForTimeout(100);
        assert.ok(said(), `no "${c.report}" in ${JSON.stringify(lines)}`);
        await page.waitForTimeout(500);
        assert.deepEqual(errors, [], "the wait for the key trapped");
        assert.equal(await page.evaluate(() => window.quorva.state), "running", "the report waits for a key");
        assert.equal(differs(expected, await canvasPng(page, `deep-${c.name}`)), 0, "the report as the headless game's");
        await page.keyboard.press("x");
        await ended(page);
        assert.equal(await page.evaluate(() => window.quorva.status), 1);
        if (c.jackpot) assert.equal(await storedJackpot(page), hex(path.join(dir, "jackpot.odf")),
                                    "the jackpot kept as the headless game kept it");
      } finally {
        await page.close();
        site.stop();
      }
    });
  }

  // --- offline, updates, installing --------------------------------------------

  test("after one visit the game starts and plays without the network, from the saved jackpot", async () => {
    const dir = gameFolder("offline");
    headless("offline-played", dir, ["press", ...CARD1_QUICK, "20", "press", ...PLAY_BUTTON, "40"]);
    const again = headless("offline-again", gameFolder("offline-again", dir), []);
    const { page } = await newPage();
    await offlineReady(page);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await startGame(page);
    await press(page, CARD1_QUICK);
    await rest(page, 2);
    await press(page, PLAY_BUTTON);
    await rest(page, 3);
    await page.keyboard.press("Escape");
    await ended(page);
    const saved = await storedJackpot(page);
    assert.equal(saved, hex(path.join(dir, "jackpot.odf")));
    await browser.setOffline(true);
    try {
      await page.reload();
      await startGame(page);
      assert.equal(differs(again, await canvasPng(page, "offline")), 0, "the table offline, with the saved jackpot");
      await press(page, CARD1_QUICK);
      await rest(page, 2);
      await press(page, PLAY_BUTTON);
      await rest(page, 3);
      await page.keyboard.press("Escape");
      await ended(page);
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

  // --- the bar ---------------------------------------------------------------

  test("the bar: the picture, the sound off and kept so, hurry, the end", async () => {
    const { page } = await newPage(() => {
      window.notesStarted = 0;
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (...a) { ++window.notesStarted; return start.apply(this, a); };
    }, HITS_TIME_OF_DAY);
    await page.evaluate(() => localStorage.clear());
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

    await page.click("#sound");
    assert.equal(await page.getAttribute("#sound", "aria-pressed"), "false");
    await page.reload();
    assert.equal(await page.getAttribute("#sound", "aria-pressed"), "false", "still off after a reload");
    const t0 = Date.now();
    await startGame(page);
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

  test("at rest the page costs at most twice a blank page, and keeps no audio running", async () => {
    const seconds = 8;
    const blank = await browser.newPage();
    await blank.goto("data:text/html,<!doctype html><body style='margin:0;background:#000'>" +
                     "<canvas width=640 height=480></canvas>");
    await blank.waitForTimeout(1000);
    const b = await measure(profile, seconds);
    await blank.close();
    const { page } = await newPage();
    await startGame(page);
    await waitFor(page, "the audio asleep", () => window.quorva.audio === "suspended", null, 15000);
    await page.waitForTimeout(1000);
    const g = await measure(profile, seconds);
    assert.equal(await page.evaluate(() => window.quorva.state), "resting");
    const fig = k => `${(k?.cpu ?? 0).toFixed(2)}% of a core, ${(k?.wakeups ?? 0).toFixed(0)} wakeups a second`;
    const line = `page ${fig(g.renderer)} (audio service ${fig(g.audio)}), ` +
                 `blank canvas page ${fig(b.renderer)} (audio service ${fig(b.audio)}): renderers, ${seconds} s`;
    console.log(`idle: ${line}`);
    fs.writeFileSync(path.join(out, "idle-page.txt"), line);
    // One tick of the process clock is 0.125% of a core over 8 s, and the
    // browser's other renderers wake now and then: the bounds allow a few.
    // An audio stream left open costs the renderer about 1% and 190 wakeups
    // a second, and the audio service 2% and 120.
    assert.ok(g.renderer.cpu <= 2 * b.renderer.cpu + 0.4 && g.renderer.wakeups <= 2 * b.renderer.wakeups + 30,
              `the resting page: ${line}`);
    assert.ok((g.audio?.cpu ?? 0) <= 0.4 && (g.audio?.wakeups ?? 0) <= 20, `the audio at rest: ${line}`);
    await page.close();
  });
});

// --- phones and a laptop ---------------------------------------------------------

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
      if (d.touch) await page.tap("#cover"); else await page.click("#cover");
      await rest(page, 1);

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

// The browser's file table held to the file tables' contract
// (tests/files_contract, the same cases as on Linux and under Wine), in a
// page of its own: the build's contract/ folder beside the site.
describe("the browser's file table", () => {
  test("holds the file tables' contract", async () => {
    const dir = path.resolve(env.QUORVA_SITE, "..", "contract");
    assert.ok(fs.existsSync(path.join(dir, "index.html")), `no contract page in ${dir}`);
    const { proc, url } = await serve(dir);
    const page = await browser.newPage();
    try {
      await page.goto(url);
      await waitFor(page, "the contract's end", () => window.contract.status !== null, null, 60000);
      const { lines, kept, status } = await page.evaluate(() => window.contract);
      for (const line of lines) console.log(line);
      assert.deepEqual(lines.filter(line => line.startsWith("FAIL")), []);
      assert.match(lines.at(-1) ?? "", /contract: \d+ cases held, 0 failed/);
      assert.equal(status, 0);
      // The flushes of the save folder's files reached the page's storage.
      assert.ok(kept.some(name => name.endsWith("/jackpot.odf")), `the storage kept ${kept.join(", ")}`);
    } finally {
      await page.close();
      proc.kill();
    }
  });
});
