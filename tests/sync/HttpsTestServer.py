"""HTTPS server for the connection-query and update-check tests.

Serves GET /connect/<id> and /marked/<id> over TLS and answers 401 with a
Basic challenge until the request carries the expected credentials. The
body of an authorised request is the file <replies>/<id>.json; some ids
behave differently:

  redirect  302 to /connect/good
  hang      never answers (the client's time-out must end the request)
  big       200 with 100 KiB of JSON-looking text
  status500 500 with a good-looking JSON body

GET [/<mode>]/vorn/update5/<agent>/ needs no credentials and serves the
file <replies>/update-<agent>.ini with its Content-Length; the optional first
segment changes that:

  hang      never answers
  slow      answers after half a second
  nolength  the body without a Content-Length (the connection closes)
  status404 404 with the same body

Every authorised request's path is appended to the log file; an update
request is logged as its path, " agent=" and its User-Agent, " referer=" and
its Referer. The server
prints "PORT <n>" once it listens and ends when its stdin reaches end of
file (its parent went away) or on SIGTERM.
"""
import argparse
import base64
import http.server
import os
import re
import signal
import ssl
import sys
import threading
import time
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--replies", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    expected = "Basic " + base64.b64encode(f"{args.user}:{args.password}".encode()).decode()
    stop = threading.Event()
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def send_body(self, status, body, headers=()):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def write_log(self, line):
            with log_lock:
                with open(args.log, "a", encoding="utf-8") as log:
                    log.write(line + "\n")

        def serve_update(self, mode, agent):
            self.write_log(f"{self.path} agent={self.headers.get('User-Agent', '')}"
                           f" referer={self.headers.get('Referer', '')}")
            if mode == "hang":
                while not stop.is_set():
                    time.sleep(0.05)
                return
            if mode == "slow":
                time.sleep(0.5)
            path = os.path.join(args.replies, "update-" + agent + ".ini")
            if not re.fullmatch(r"[A-Za-z0-9_-]+", agent) or not os.path.isfile(path):
                self.send_body(404, b"")
                return
            with open(path, "rb") as f:
                body = f.read()
            if mode == "nolength":
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)
                self.close_connection = True
            elif mode == "status404":
                self.send_body(404, body)
            else:
                self.send_body(200, body)

        def do_GET(self):
            update = re.fullmatch(r"/(?:([a-z0-9]+)/)?vorn/update5/([^/]*)/", self.path)
            if update:
                self.serve_update(update.group(1) or "", urllib.parse.unquote(update.group(2)))
                return
            if self.headers.get("Authorization") != expected:
                self.send_body(401, b"{}", [("WWW-Authenticate", 'Basic realm="vorn"')])
                return
            self.write_log(self.path)
            match = re.fullmatch(r"/(connect|marked)/([^/?]*)", self.path)
            if not match:
                self.send_body(404, b"{}")
                return
            name = urllib.parse.unquote(match.group(2))
            if name == "redirect":
                self.send_body(302, b"", [("Location", "/connect/good")])
            elif name == "hang":
                while not stop.is_set():
                    time.sleep(0.05)
            elif name == "big":
                self.send_body(200, b'{"s":1,"host":"' + b"x" * 102400 + b'"}')
            elif name == "status500":
                self.send_body(500, b'{"s":1,"v":1,"host":"h"}')
            else:
                path = os.path.join(args.replies, name + ".json")
                if not re.fullmatch(r"[A-Za-z0-9#_-]+", name) or not os.path.isfile(path):
                    self.send_body(404, b"{}")
                    return
                with open(path, "rb") as f:
                    self.send_body(200, f.read())

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    def finish(*unused):
        stop.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, finish)

    def watch_stdin():
        sys.stdin.buffer.read()
        finish()

    threading.Thread(target=watch_stdin, daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
