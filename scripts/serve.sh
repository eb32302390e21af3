#!/usr/bin/env bash
# serve.sh SITE [PORT [LOG]]: serves the browser build on 127.0.0.1 as a host
# serves it, and prints its address; Ctrl-C stops it. Port 8000 unless given,
# or a free one when 8000 is taken; 0 asks for a free one. With LOG, one line
# for every request is added to that file: method, path, status, bytes sent
# (headers and body) and the encoding sent.
#
# What a host does, so that the page moves here as it moves there:
# - the brotli or gzip copy beside a file (NAME.br, NAME.gz, made by the
#   build) is sent in its place to a browser that accepts it, with
#   Content-Encoding and Vary: Accept-Encoding, and the file's own type;
# - a file named by its content (NAME.<16 or more hex digits>.EXT) may be kept
#   for a year unasked; every other file (the page, the service worker, the
#   files of fixed name) is revalidated: an ETag of what was sent, and 304
#   when the browser already has it;
# - the site folder is the page: / is index.html.
set -euo pipefail
site=$(cd "$1" && pwd)
port=${2:-}
log=${3:-}
exec python3 - "$site" "$port" "$log" <<'PY'
import hashlib, http.server, os, re, sys, threading
site, port, log = sys.argv[1], sys.argv[2], sys.argv[3]

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".svg": "image/svg+xml", ".png": "image/png", ".json": "application/json"}
NAMED_BY_CONTENT = re.compile(r"\.[0-9a-f]{16,}\.[^/]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
tags = {}  # (path, size, mtime) -> ETag
lock = threading.Lock()

def etag(path):
    st = os.stat(path)
    key = (path, st.st_size, st.st_mtime_ns)
    with lock:
        if key not in tags:
            with open(path, "rb") as f:
                tags[key] = '"' + hashlib.sha256(f.read()).hexdigest()[:20] + '"'
        return tags[key]

def accepted(header):
    """The codings the browser accepts (q above 0)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        m = re.search(r"q\s*=\s*([0-9.]+)", params)
        if m:
            q = float(m.group(1))
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def send(self, status, headers, data, body):
        self.send_response_only(status)
        for k, v in headers:
            self.send_header(k, v)
        sent = sum(len(line) for line in self._headers_buffer) + 2  # and the blank line
        self.end_headers()
        if body and data:
            self.wfile.write(data)
            sent += len(data)
        if log:
            coding = dict(headers).get("Content-Encoding", "-")
            with lock, open(log, "a") as f:
                f.write(f"{self.command} {self.path} {status} {sent} {coding}\n")

    def serve(self, body):
        name = self.path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        rel = os.path.normpath(name.lstrip("/"))
        path = os.path.join(site, rel)
        # Only files inside the site, by their own names (no copies asked for
        # by name, no folders, no way out of the folder).
        if (rel.startswith("..") or os.path.isabs(rel) or rel.endswith((".br", ".gz"))
                or not os.path.isfile(path) or os.path.islink(path)):
            data = b"not found\n"
            self.send(404, [("Content-Type", "text/plain; charset=utf-8"),
                            ("Content-Length", str(len(data))), ("Cache-Control", "no-store")], data, body)
            return
        headers = [("Content-Type", TYPES.get(os.path.splitext(rel)[1], "application/octet-stream"))]
        sent = path
        codings = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in codings and os.path.isfile(path + suffix):
                sent = path + suffix
                headers.append(("Content-Encoding", coding))
                break
        headers.append(("Vary", "Accept-Encoding"))
        if NAMED_BY_CONTENT.search(rel):
            headers.append(("Cache-Control", "public, max-age=31536000, immutable"))
        else:
            headers.append(("Cache-Control", "no-cache"))
        tag = etag(sent)
        headers.append(("ETag", tag))
        wanted = [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]
        if tag in wanted or "*" in wanted:
            self.send(304, headers, b"", body)
            return
        with open(sent, "rb") as f:
            data = f.read()
        headers.append(("Content-Length", str(len(data))))
        self.send(200, headers, data, body)

try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port or 8000)), Handler)
except OSError:
    if port:
        raise
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with server:
    print(f"Quorva is served at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
PY
