"""A loopback HTTPS server for the downloader tests.

Usage: https_server.py ROOT CERT KEY. Serves the files under ROOT on
127.0.0.1 at a free port and prints "PORT <n>" once it listens. Special
paths: /status/<code>, /redirect-same/<name>, /redirect-other/<name> (to
https://localhost:<port>/<name>), /nolength/<name> (no Content-Length),
/stall/<name> (half the file, then silence until the client goes),
/length/<n> (announces n bytes, sends at most 64 KiB of them and closes).
"""
import http.server
import os
import ssl
import sys
import time

root, cert, key = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.route(head=True)

    def do_GET(self):
        self.route(head=False)

    def reply(self, code, body, head, length=True, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if not head:
            self.wfile.write(body)

    def file(self, name):
        path = os.path.join(root, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def route(self, head):
        path = self.path.split("?")[0]
        parts = path.strip("/").split("/", 1)
        kind, name = (parts[0], parts[1]) if len(parts) == 2 else ("", parts[0])
        if kind == "status":
            self.reply(int(name), b"status page", head)
        elif kind == "redirect-same":
            self.reply(302, b"moved", head, headers=[("Location", "/" + name)])
        elif kind == "length":
            announced = int(name)
            self.send_response(200)
            self.send_header("Content-Length", str(announced))
            self.send_header("Connection", "close")
            self.close_connection = True
            self.end_headers()
            if not head:
                self.wfile.write(b"x" * min(announced, 65536))
        elif kind == "redirect-other":
            port = self.server.server_address[1]
            self.reply(302, b"moved", head, headers=[("Location", "https://localhost:%d/%s" % (port, name))])
        else:
            body = self.file(name)
            if body is None:
                self.reply(404, b"not found", head)
            elif kind == "nolength":
                self.reply(200, body, head, length=False)
            elif kind == "stall":
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                # Until the client gives up; the server is killed at the end anyway.
                while True:
                    time.sleep(0.05)
                    try:
                        self.connection.settimeout(0)
                        if self.connection.recv(1) == b"":
                            return
                    except (BlockingIOError, ssl.SSLWantReadError):
                        continue
                    except OSError:
                        return
            else:
                self.reply(200, body, head)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
# The handshake happens in each connection's own thread, so a client that
# refuses the certificate never holds up the others.
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
