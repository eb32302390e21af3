// What the browser build's tests share (each *.test.mjs beside it runs on
// its own, at once with the others): the headless game's pictures to hold
// the page against, a server of the built site, headless Chromium driven by
// Playwright, and the measures of the page's processes.
//
// Environment (the web suite's tests set it): QUORVA_SITE (the built site),
// QUORVA_SERVE (scripts/serve.sh), QUORVA_STAMP (the service worker's stamp),
// QUORVA_SNAP and QUORVA_PNGCMP (tools of the ordinary build), QUORVA_GAME (its
// game, for its replays), QUORVA_DATA
// (the data files), QUORVA_NODE_MODULES (where playwright-core is installed),
// QUORVA_CHROMIUM (optional: the browser, else chromium on PATH), QUORVA_OUT
// (where the pictures are left to look at); QUORVA_WEB_CASE and
// QUORVA_WEB_CASES (optional: one test of the file alone, below).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { after, before, test as nodeTest } from "node:test";

import { chromiumArgs, findChromium, serve } from "./chromium.mjs";

export { findChromium, serve };

export const env = process.env;
const require = createRequire(path.join(env.QUORVA_NODE_MODULES, "noop.js"));
export const { chromium } = require("playwright-core");

// The time of day both machines are held at, so their draws are the same.
export const TIME_OF_DAY = 36020;
// One where card 1's quick pick and the play's draw share two numbers.
export const HITS_TIME_OF_DAY = 36100;
// Points to press, in game pixels, from the table the C++ and window tests
// read too.
export const PRESS_POINTS = new Map(
  fs.readFileSync(new URL("../press_points.csv", import.meta.url), "utf8")
    .split("\n")
    .filter((line) => line && !line.startsWith("#"))
    .map((line) => {
      const [name, x, y] = line.split(",");
      return [name, [Number(x), Number(y)]];
    }),
);
export function pressPoint(name) {
  assert.ok(PRESS_POINTS.has(name), `no press point ${name} in tests/press_points.csv`);
  return PRESS_POINTS.get(name);
}
export const CARD1_QUICK = pressPoint("card1_quick");
export const PLAY_BUTTON = pressPoint("play_button");
// The data files, the font file then the panels, from the header where their
// names are written once.
export const DATA_FILES = (() => {
  const header = fs.readFileSync(new URL("../../present/file_names.h", import.meta.url), "utf8");
  const font = header.match(/kFontFile = "([^"]+)"/);
  const panels = header.match(/kPanelFiles\[3\] = \{([^}]*)\}/);
  const names = [font?.[1], ...[...(panels?.[1] ?? "").matchAll(/"([^"]+)"/g)].map(m => m[1])];
  assert.ok(names.length === 4 && names.every(Boolean), "no font file and three panels in present/file_names.h");
  return names;
})();

export const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorva-web-"));
// The pictures are left in QUORVA_OUT to look at; without it they go with
// the rest.
export const out = env.QUORVA_OUT || work;
fs.mkdirSync(out, { recursive: true });

// A folder holding the game's data files (and the given jackpot file).
export function gameFolder(name, jackpotFrom) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  for (const f of DATA_FILES) fs.copyFileSync(path.join(env.QUORVA_DATA, f), path.join(dir, f));
  if (jackpotFrom) fs.copyFileSync(path.join(jackpotFrom, "jackpot.odf"), path.join(dir, "jackpot.odf"));
  return dir;
}

// The headless game's last picture after the events, in `dir`; the game
// ends with `status` (1 after an error report).
export function headless(name, dir, events, status = 0) {
  const png = path.join(out, `expected-${name}.png`);
  const run = spawnSync(env.QUORVA_SNAP, [png, "--time", "36000", "--fixed-time-of-day", String(TIME_OF_DAY),
                                          ...events], { cwd: dir, stdio: ["ignore", "ignore", "inherit"] });
  if (run.status !== status) throw new Error(`quorva_snap ${name} ended with ${run.status}, not ${status}`);
  return png;
}

// How many pixels differ; 0 when the pictures are the same.
export function differs(expected, actual) {
  try {
    execFileSync(env.QUORVA_PNGCMP, [expected, actual], { stdio: ["ignore", "pipe", "pipe"] });
    return 0;
  } catch (e) {
    if (e.status !== 1) throw new Error(`cannot compare ${expected} ${actual}: ${e.stderr}`);
    return Number(String(e.stdout).trim());
  }
}

// The files' tests are defined with this `test`. A file whose tests take
// long runs as one CTest test for each of its own, side by side
// (tests/web/CMakeLists.txt): QUORVA_WEB_CASE=k defines the file's k-th test
// alone (from 1, in the order the file defines them), and QUORVA_WEB_CASES
// says how many the file defines, so that a test added to the file and not
// counted there fails every case instead of never running.
let defined = 0;
export function test(name, fn) {
  defined += 1;
  if (env.QUORVA_WEB_CASE && Number(env.QUORVA_WEB_CASE) !== defined) return;
  nodeTest(name, fn);
}
// Checked as the file's process ends, once every hook has run (a failing
// hook would keep the later ones, which close the browser, from running).
process.on("exit", () => {
  if (env.QUORVA_WEB_CASES && defined !== Number(env.QUORVA_WEB_CASES)) {
    console.error(`this file defines ${defined} tests, and the list of its cases says ${env.QUORVA_WEB_CASES}`);
    process.exitCode = 1;
  }
});

export let server, browser, base, profile, launchArgs;

// One Chromium with a profile of its own and a server of the site, for the
// tests of the file that calls it.
export function useBrowser() {
  before(async () => {
    ({ proc: server, url: base } = await serve(env.QUORVA_SITE));
    const args = launchArgs = chromiumArgs();
    profile = fs.mkdtempSync(path.join(work, "profile-"));
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), headless: true, args, viewport: { width: 1024, height: 768 },
    });
  });
  after(async () => {
    await browser?.close();
    server?.kill();
    fs.rmSync(work, { recursive: true, force: true });
  });
}

// --- driving the page ---------------------------------------------------------

export async function waitFor(page, what, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
  } catch (e) {
    const state = await page.evaluate(() => JSON.stringify(window.quorva)).catch(() => "?");
    throw new Error(`${what}: not reached within ${timeout} ms (page: ${state})`);
  }
}
// The game at rest for the n-th time since its page loaded.
export const rest = (page, n) => waitFor(page, `rest ${n}`, k => window.quorva.state === "resting" &&
                                  window.quorva.rests >= k, n);
export const ended = page => waitFor(page, "the end", () => window.quorva.state === "ended");

export async function startGame(page) {
  await page.click("#cover");
  await rest(page, 1);
}

// A left press on the game's pixel (x, y).
export async function press(page, [x, y]) {
  const box = await page.locator("#view").boundingBox();
  await page.mouse.click(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480);
}

// The canvas as PNG, pixel for pixel at 640 x 480.
export async function canvasPng(page, name) {
  const url = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  const file = path.join(out, `page-${name}.png`);
  fs.writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
  return file;
}

// A file of the page's storage as the page keeps it (IndexedDB's database
// quorva, store files): its bytes, or null when it holds none.
export const storedFile = (page, name) => page.evaluate(async name => {
  const db = await new Promise((ok, fail) => {
    const r = indexedDB.open("quorva", 1);
    r.onupgradeneeded = () => r.result.createObjectStore("files");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  const bytes = await new Promise((ok, fail) => {
    const r = db.transaction("files").objectStore("files").get(name);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  db.close();
  return bytes === undefined ? null : Array.from(bytes);
}, name);

// Puts `bytes` into the page's storage as the file `name`.
export const keepFile = (page, name, bytes) => page.evaluate(async ([name, bytes]) => {
  const db = await new Promise((ok, fail) => {
    const r = indexedDB.open("quorva", 1);
    r.onupgradeneeded = () => r.result.createObjectStore("files");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  await new Promise((ok, fail) => {
    const t = db.transaction("files", "readwrite");
    t.objectStore("files").put(Uint8Array.from(bytes), name);
    t.oncomplete = ok;
    t.onabort = () => fail(t.error);
  });
  db.close();
}, [name, Array.from(bytes)]);

// The page's kept jackpot as hex (null when none): IndexedDB's copy, else
// the one an earlier build kept in localStorage.
export const storedJackpot = async page => {
  const bytes = await storedFile(page, "jackpot.odf");
  if (bytes === null) return page.evaluate(() => localStorage.getItem("quorva:jackpot.odf"));
  return bytes.map(b => b.toString(16).padStart(2, "0")).join("");
};
// The page's storage emptied of every kept file and setting; with `hex`, a
// jackpot kept as an earlier build kept it (localStorage, in hex).
export const clearSaves = (page, hex) => page.evaluate(async hex => {
  localStorage.clear();
  await new Promise(done => {
    const r = indexedDB.deleteDatabase("quorva");
    r.onsuccess = r.onerror = done;
  });
  if (hex !== undefined) localStorage.setItem("quorva:jackpot.odf", hex);
}, hex);
export const hex = file => fs.readFileSync(file).toString("hex");

export async function newPage(initScript, timeOfDay = TIME_OF_DAY) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", m => lines.push(m.text()));
  // A script run before the page's own: a function, or a function and its argument.
  if (initScript) await page.addInitScript(...[initScript].flat());
  await page.goto(`${base}?timeofday=${timeOfDay}`);
  return { page, lines };
}

// A second server, of a copy of the site in a folder of its own: an origin
// with no service worker yet, whose files a test may change. The copy has
// no compressed copies of the files (the server would go on sending those,
// as they were).
export async function serveCopy(name) {
  const dir = path.join(work, name);
  fs.cpSync(env.QUORVA_SITE, dir, { recursive: true, filter: src => !/\.(br|gz)$/.test(src) });
  const { proc, url } = await serve(dir);
  return { dir, url, stop: () => proc.kill() };
}

// Until the page's service worker has kept the build and controls the page.
export const offlineReady = page => waitFor(page, "the service worker", () =>
  navigator.serviceWorker.controller !== null, null, 30000);

// Chromium's processes under the one whose profile is `profile`: each with
// its kind (browser, renderer, gpu-process, audio, utility, zygote, ...).
export function processesOf(profile) {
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
export function usage(pid) {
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
export async function measure(profile, seconds) {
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
