// The browser's file table held to the file tables' contract
// (tests/files_contract, the same cases as on Linux and under Wine), in a
// page of its own: the build's contract/ folder beside the site.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe } from "node:test";
import { browser, env, serve, test, useBrowser, waitFor } from "./lib.mjs";

useBrowser();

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
