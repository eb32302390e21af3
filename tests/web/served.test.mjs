// The site as hosts serve it, by scripts/serve.sh (make serve) and by
// Debian's nginx with the configuration the site's tarball ships: each file's
// brotli or gzip copy sent in its place with its type and the cache headers
// of its kind (a small site of our own shows every rule), and then the real
// site visited in Chromium, twice: the first visit moves at most 1.1 times
// the figure the build prints, every file once (the service worker keeps what
// the page has loaded), and the second only the revalidation of the page
// and the worker.
//
// Environment (the web suite's tests set it, tests/web/CMakeLists.txt): QUORVA_SITE (the built site,
// beside it the tarball quorva-VERSION-web.tar.gz), QUORVA_SERVE
// (scripts/serve.sh; scripts/web-size.sh beside it prints the figure),
// QUORVA_NODE_MODULES, QUORVA_CHROMIUM (optional), QUORVA_NGINX (optional:
// the nginx program, else /usr/sbin/nginx).
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import zlib from "node:zlib";

import { chromiumArgs, findChromium, serve } from "./chromium.mjs";

const env = process.env;
const require = createRequire(path.join(env.QUORVA_NODE_MODULES, "noop.js"));
const { chromium } = require("playwright-core");

const NGINX = env.QUORVA_NGINX || "/usr/sbin/nginx";
const BROTLI_MODULE = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorva-served-"));
const stops = [];

after(() => {
  for (const stop of stops.reverse()) stop();
  fs.rmSync(work, { recursive: true, force: true });
});

const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer().listen(0, "127.0.0.1", () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  }).on("error", reject);
});

// --- the two servers: each gives its address and a log of what it sent -------
//
// A log line: method, path, status, bytes sent (headers and body), encoding.

let serves = 0;
async function startServe(dir) {
  const log = path.join(work, `serve-${++serves}.log`);
  fs.writeFileSync(log, "");
  const { proc, url } = await serve(dir, log);
  stops.push(() => proc.kill());
  return { url, log };
}

// nginx as an ordinary process: the tarball's server block, on a loopback
// port and with the given site folder, inside a main configuration of this
// test's own (its files, its temp folders and its log in a folder of ours).
async function startNginx(siteDir, serverConf) {
  const prefix = fs.mkdtempSync(path.join(work, "nginx-"));
  const port = await freePort();
  let server = fs.readFileSync(serverConf, "utf8");
  const root = /^\s*root\s+[^;]+;/m, listen = /^\s*listen\s+80;/m;
  assert.match(server, root, "nginx.conf names no root");
  assert.match(server, listen, "nginx.conf does not listen on port 80");
  server = server.replace(root, `    root ${siteDir};`).replace(listen, `    listen 127.0.0.1:${port};`)
    .replace(/^\s*listen\s+\[::\]:80;\n/m, "");
  fs.writeFileSync(path.join(prefix, "server.conf"), server);
  const log = path.join(prefix, "access.log");
  const temps = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
    .map(t => `  ${t}_temp_path ${prefix}/${t};`).join("\n");
  fs.writeFileSync(path.join(prefix, "nginx.conf"), `load_module ${BROTLI_MODULE};
${process.getuid?.() === 0 ? "user root root;" : ""}
worker_processes 1;
daemon off;
pid ${prefix}/nginx.pid;
error_log ${prefix}/error.log;
events { worker_connections 64; }
http {
  log_format sent '$request_method $request_uri $status $bytes_sent $sent_http_content_encoding';
  access_log ${log} sent;
${temps}
  include ${prefix}/server.conf;
}
`);
  // The configuration as nginx reads it, before it serves.
  // (-e: not even the first message goes to the machine's own log.)
  const options = ["-p", prefix, "-e", path.join(prefix, "error.log"), "-c", path.join(prefix, "nginx.conf")];
  execFileSync(NGINX, ["-t", "-q", ...options], { stdio: "inherit" });
  const proc = spawn(NGINX, options, { stdio: "inherit" });
  stops.push(() => proc.kill());
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; ; ++i) {
    try {
      await get(url, "index.html");
      break;
    } catch (e) {
      if (i === 100) throw e;
      await new Promise(r => setTimeout(r, 50));
    }
  }
  fs.writeFileSync(log, "");
  return { url, log };
}

// The log's lines since it was last emptied, as records; the log emptied.
function takeLog(log) {
  const lines = fs.readFileSync(log, "utf8").split("\n").filter(Boolean).map(line => {
    const [method, url, status, bytes, encoding] = line.split(" ");
    return { method, path: url.split("?")[0], status: Number(status), bytes: Number(bytes), encoding };
  });
  fs.writeFileSync(log, "");
  return lines;
}

// One raw request, bytes as they came: { status, headers, body }.
function get(base, name, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(new URL(name, base), { headers }, res => {
      const chunks = [];
      res.on("data", c => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

// --- the rules, on a small site of our own -----------------------------------

// A page, a script of fixed name, a script named by its content, a data
// file and a PNG; beside each that compresses its two copies, as the build
// makes them.
function smallSite() {
  const dir = path.join(work, "small");
  fs.mkdirSync(dir);
  const files = {
    "index.html": "<!doctype html><title>small</title>\n".repeat(40),
    "fixed.js": "console.log('fixed');\n".repeat(60),
    "named.0123456789abcdef.js": "console.log('named');\n".repeat(60),
    "cards.scr": Buffer.alloc(3000, 7),
    "icon.png": Buffer.from("89504e470d0a1a0a", "hex"),
  };
  for (const [name, content] of Object.entries(files)) {
    const bytes = Buffer.from(content);
    fs.writeFileSync(path.join(dir, name), bytes);
    if (name.endsWith(".png")) continue;
    fs.writeFileSync(path.join(dir, name + ".gz"), zlib.gzipSync(bytes));
    fs.writeFileSync(path.join(dir, name + ".br"), zlib.brotliCompressSync(bytes));
  }
  return dir;
}

// name | Accept-Encoding | encoding sent | type | Cache-Control
const RULES = [
  ["", "gzip, deflate, br", "br", /^text\/html/, "no-cache"],
  ["index.html", "gzip", "gzip", /^text\/html/, "no-cache"],
  ["index.html", "identity", undefined, /^text\/html/, "no-cache"],
  ["fixed.js", "br;q=0, gzip", "gzip", /^text\/javascript/, "no-cache"],
  ["named.0123456789abcdef.js", "br", "br", /^text\/javascript/, "public, max-age=31536000, immutable"],
  ["cards.scr", "gzip, br", "br", /^application\/octet-stream$/, "no-cache"],
  ["icon.png", "gzip, br", undefined, /^image\/png$/, "no-cache"],
];

function checkRules(which, start) {
  describe(`${which} serves each file as a host does`, () => {
    let site, base;
    before(async () => {
      site = smallSite.dir ??= smallSite();
      ({ url: base } = await start(site));
    });

    for (const [name, accept, encoding, type, cache] of RULES) {
      test(`/${name} asked with "${accept}": ${encoding || "as it is"}`, async () => {
        const file = name || "index.html";
        const r = await get(base, name, { "Accept-Encoding": accept });
        assert.equal(r.status, 200);
        assert.equal(r.headers["content-encoding"], encoding);
        assert.match(r.headers["content-type"], type);
        assert.equal(r.headers["cache-control"], cache);
        const expected = fs.readFileSync(path.join(site, file + ({ br: ".br", gzip: ".gz" }[encoding] || "")));
        assert.ok(r.body.equals(expected), "the body is not the file's copy");
        if (encoding) assert.match(r.headers.vary || "", /Accept-Encoding/i);
        // Revalidated: what the browser holds is answered without a body.
        assert.ok(r.headers.etag, "no ETag");
        const again = await get(base, name, { "Accept-Encoding": accept, "If-None-Match": r.headers.etag });
        assert.equal(again.status, 304);
        assert.equal(again.body.length, 0);
      });
    }

    test("the copies are never sent by their own names, and a missing file is 404", async () => {
      for (const name of ["fixed.js.br", "index.html.gz", "missing.js"])
        assert.equal((await get(base, name)).status, 404, name);
    });
  });
}

checkRules("make serve", dir => startServe(dir));
checkRules("nginx with the tarball's configuration",
           dir => startNginx(dir, path.join(tarball(), "nginx.conf")));

// The site's tarball, unpacked once: its folder.
function tarball() {
  if (tarball.dir) return tarball.dir;
  const folder = path.dirname(env.QUORVA_SITE);
  const names = fs.readdirSync(folder).filter(n => /^quorva-.*-web\.tar\.gz$/.test(n));
  assert.equal(names.length, 1, `one site tarball in ${folder}, not ${names.join(" ")}`);
  const into = path.join(work, "tarball");
  fs.mkdirSync(into);
  execFileSync("tar", ["-xzf", path.join(folder, names[0]), "-C", into]);
  const [top] = fs.readdirSync(into);
  tarball.dir = path.join(into, top);
  for (const f of ["nginx.conf", "HOSTING.txt", "site/index.html", "site/sw.js", "site/quorva.wasm.br"])
    assert.ok(fs.existsSync(path.join(tarball.dir, f)), `the tarball has no ${f}`);
  return tarball.dir;
}

// --- the real site in Chromium --------------------------------------------------

// The figure the build prints: the site's files gzip-compressed, in bytes.
function printedFigure(site) {
  const out = execFileSync("bash", [path.join(path.dirname(env.QUORVA_SERVE), "web-size.sh"), site], { encoding: "utf8" });
  const total = out.split("\n").find(l => l.startsWith("total "));
  return Number(total.trim().split(/\s+/)[2]);
}

// Every response the page got from the network (not from the service worker
// or the browser's cache), through the DevTools protocol.
async function watchNetwork(page) {
  const cdp = await page.context().newCDPSession(page);
  const requests = new Map();
  cdp.on("Network.responseReceived", e => {
    if (e.response.fromServiceWorker || e.response.fromDiskCache || e.response.fromPrefetchCache) return;
    requests.set(e.requestId, { url: e.response.url, status: e.response.status,
                                encoding: e.response.headers["content-encoding"] || e.response.headers["Content-Encoding"] });
  });
  cdp.on("Network.loadingFinished", e => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  await cdp.send("Network.enable");
  return requests;
}

function checkVisits(which) {
  describe(`${which}: two visits in Chromium`, () => {
    let browser, context, base, log, site, figure;
    before(async () => {
      site = which === "make serve" ? env.QUORVA_SITE : path.join(tarball(), "site");
      figure = printedFigure(site);
      ({ url: base, log } = await (which === "make serve" ? startServe(site) : startNginx(site, path.join(tarball(), "nginx.conf"))));
      browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
      stops.push(() => browser.close());
      context = await browser.newContext();
      takeLog(log);
    });

    test("the first visit moves at most 1.1 times the printed figure, each file once", async t => {
      const page = await context.newPage();
      const seen = await watchNetwork(page);
      await page.goto(base);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
                                       window.quorva.state === "cover", null, { timeout: 30000, polling: 50 });
      await page.waitForTimeout(300);  // anything late still counts
      const sent = takeLog(log);
      const counts = new Map();
      // The folder's address is its page.
      for (const r of sent) {
        const file = r.path.endsWith("/") ? r.path + "index.html" : r.path;
        counts.set(file, (counts.get(file) || 0) + 1);
      }
      const twice = [...counts].filter(([, n]) => n > 1).map(([p]) => p);
      assert.deepEqual(twice, [], `asked for more than once: ${twice.join(" ")}`);
      const onTheWire = sent.reduce((sum, r) => sum + r.bytes, 0);
      t.diagnostic(`${sent.length} requests, ${onTheWire} bytes sent for a printed figure of ${figure}`);
      assert.ok(onTheWire <= 1.1 * figure,
                `${onTheWire} bytes sent, more than 1.1 x ${figure}: ${JSON.stringify(sent)}`);
      // As Chromium counts it too, for what the page itself asked for.
      const pageBytes = [...seen.values()].reduce((sum, r) => sum + (r.bytes || 0), 0);
      assert.ok(pageBytes > 0 && pageBytes <= 1.1 * figure, `the page took ${pageBytes} bytes`);
      for (const r of seen.values()) {
        if (/\.(wasm|js|html|scr|fon)$|\/$/.test(r.url))
          assert.ok(["br", "gzip"].includes(r.encoding), `${r.url} came as ${r.encoding || "it is"}`);
      }
      await page.close();
    });

    test("a second visit moves only the revalidation of the page and the worker", async t => {
      const page = await context.newPage();
      await page.goto(base);
      await page.waitForFunction(() => window.quorva && window.quorva.state === "cover", null,
                                 { timeout: 30000, polling: 50 });
      await page.waitForTimeout(1000);  // the worker's own check comes after the page
      const sent = takeLog(log);
      t.diagnostic(sent.map(r => `${r.path} ${r.status} ${r.bytes} bytes`).join(", ") || "no request");
      const others = sent.filter(r => !["/", "/index.html", "/sw.js"].includes(r.path));
      assert.deepEqual(others, [], "the second visit asked for files again");
      for (const r of sent) {
        assert.ok(r.status === 304 || (r.path === "/sw.js" && r.status === 200), JSON.stringify(r));
        assert.ok(r.bytes < 3000, `${r.path}: ${r.bytes} bytes`);
      }
      await page.close();
    });
  });
}

checkVisits("make serve");
checkVisits("nginx from the tarball");
