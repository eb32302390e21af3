// What the browser tests share: the browser to run, how it runs, and the
// site served by scripts/serve.sh.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

// QUORVA_CHROMIUM, else chromium on PATH.
export function findChromium() {
  const env = process.env;
  if (env.QUORVA_CHROMIUM) return env.QUORVA_CHROMIUM;
  for (const dir of (env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error("no chromium on PATH (set QUORVA_CHROMIUM)");
}

// Headless, without the browser's own traffic; without its sandbox as root.
export function chromiumArgs() {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return args;
}

// Serves the folder with scripts/serve.sh (QUORVA_SERVE) on a free port of
// 127.0.0.1, its log of requests in `log` when given: the server and its
// address.
export async function serve(dir, log) {
  const proc = spawn("bash", [process.env.QUORVA_SERVE, dir, "0", ...(log ? [log] : [])],
                     { stdio: ["ignore", "pipe", "inherit"] });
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
