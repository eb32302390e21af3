#!/usr/bin/env bash
# serve.sh SITE [PORT]: serves the browser build on 127.0.0.1 and prints its
# address; Ctrl-C stops it. Port 8000 unless given, or a free one when 8000 is
# taken; 0 asks for a free one.
set -euo pipefail
site=$(cd "$1" && pwd)
port=${2:-}
exec python3 - "$site" "$port" <<'PY'
import functools, http.server, sys
site, port = sys.argv[1], sys.argv[2]
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm"}
    def log_message(self, *args):
        pass
handler = functools.partial(Handler, directory=site)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port or 8000)), handler)
except OSError:
    if port:
        raise
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with server:
    print(f"Quorva is served at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
PY
