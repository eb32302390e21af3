// The browser's file table held to the file tables' contract
// (tests/files_contract, the same cases as on Linux and under Wine), in a
// page of headless Chromium: the build's contract/ folder, served as the
// site is.
//
// Environment (scripts/web-test.sh sets it): QUORVA_SITE (the built site;
// the contract's page lies beside it, in contract/), QUORVA_SERVE
// (scripts/serve.sh), QUORVA_NODE_MODULES (where playwright-core is
// installed), QUORVA_CHROMIUM (optional: the browser, else chromium on PATH).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

const env = process.env;
const require = createRequire(path.join(env.QUORVA_NODE_MODULES, "noop.js"));
const { chromium } = require("playwright-core");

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

test("the browser's file table holds the file tables' contract", async () => {
  const dir = path.resolve(env.QUORVA_SITE, "..", "contract");
  assert.ok(fs.existsSync(path.join(dir, "index.html")), `no contract page in ${dir}`);
  const { proc, url } = await serve(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorva-contract-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args,
  });
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.contract.status !== null, null, { timeout: 60000, polling: 50 });
    const { lines, kept, status } = await page.evaluate(() => window.contract);
    for (const line of lines) console.log(line);
    assert.deepEqual(lines.filter(line => line.startsWith("FAIL")), []);
    assert.match(lines.at(-1) ?? "", /contract: \d+ cases held, 0 failed/);
    assert.equal(status, 0);
    // Every flush of a save file reached the page's storage.
    assert.ok(kept.some(name => name.endsWith("/jackpot.odf")), `the storage kept ${kept.join(", ")}`);
  } finally {
    await browser.close();
    proc.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
