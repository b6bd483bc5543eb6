"""Loopback FTP, HTTP and HTTPS servers for Base's network tests.

Usage: net_servers.py STATE_FOLDER

Listens on 127.0.0.1 only, on free ports, and writes "ftp PORT", "http PORT"
and "https PORT" lines to STATE_FOLDER/ports.txt once every server listens.
The FTP root is STATE_FOLDER/ftp; the one account is "suite" with the
password "pass:word". A file whose name holds "drop" fails half-way both
ways: a download sends half of it, an upload takes 64 KiB, then the server
drops the control and the data connection. The folder "odd" holds
"good.txt" beside names with a colon and a backslash.

HTTP (and HTTPS with a self-signed certificate, which clients must refuse)
answers every GET and POST with a description of the request:
    METHOD PATH
    type=CONTENT-TYPE
    auth=USER:PASSWORD   (Basic credentials; paths under /auth/ ask for them)
    body=BODY
A path "/big/N" answers N bytes "0123456789" repeated instead. Failed TLS
handshakes (done or failed) are recorded in STATE_FOLDER/tls.log.

The process ends by itself after three hours.
"""
import base64
import http.server
import os
import ssl
import subprocess
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

LOOPBACK = "127.0.0.1"
LIFETIME = 3 * 3600
UPLOAD_DROP_AT = 64 * 1024


def drop_later(channel, delay=0.05):
    channel.ioloop.call_later(delay, channel.close)


class DroppingReader:
    """Hands out half of the file, then fails and drops the connection."""

    def __init__(self, fd, channel):
        self.fd = fd
        self.left = os.fstat(fd.fileno()).st_size // 2
        self.channel = channel
        self.name = fd.name
        self.closed = False

    def read(self, n):
        if self.left <= 0:
            drop_later(self.channel)
            raise OSError("connection dropped")
        data = self.fd.read(min(n, self.left))
        self.left -= len(data)
        return data

    def seek(self, pos):
        self.fd.seek(pos)

    def close(self):
        self.closed = True
        self.fd.close()


class DroppingWriter:
    """Takes the first 64 KiB, then fails and drops the connection."""

    def __init__(self, fd, channel):
        self.fd = fd
        self.taken = 0
        self.channel = channel
        self.name = fd.name
        self.closed = False

    def write(self, data):
        if self.taken + len(data) > UPLOAD_DROP_AT:
            # At once: the client then finds the session gone whatever the
            # machine's speed.
            drop_later(self.channel, 0)
            raise OSError("connection dropped")
        self.taken += len(data)
        return self.fd.write(data)

    def seek(self, pos):
        self.fd.seek(pos)

    def close(self):
        self.closed = True
        self.fd.close()


class DroppingFS(AbstractedFS):
    def open(self, filename, mode):
        fd = super().open(filename, mode)
        if "drop" not in os.path.basename(filename):
            return fd
        if "r" in mode:
            return DroppingReader(fd, self.cmd_channel)
        return DroppingWriter(fd, self.cmd_channel)


class Handler(FTPHandler):
    abstracted_fs = DroppingFS
    use_sendfile = False
    banner = "suite test server"


class HttpHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path.startswith("/big/"):
            n = int(self.path[5:])
            reply = (b"0123456789" * (n // 10 + 1))[:n]
        else:
            auth = ""
            header = self.headers.get("Authorization") or ""
            if header.startswith("Basic "):
                auth = base64.b64decode(header[6:]).decode("latin-1")
            if self.path.startswith("/auth/") and not auth:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="suite"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            reply = ("%s %s\ntype=%s\nauth=%s\nbody=" % (
                method, self.path, self.headers.get("Content-Type") or "", auth)).encode("latin-1") + body
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def do_GET(self):
        self.answer("GET")

    def do_POST(self):
        self.answer("POST")


class TlsServer(http.server.ThreadingHTTPServer):
    def __init__(self, address, handler, context, log):
        super().__init__(address, handler)
        self.context = context
        self.log = log

    def get_request(self):
        sock, addr = self.socket.accept()
        return sock, addr

    def finish_request(self, request, client_address):
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as err:
            with open(self.log, "a") as f:
                f.write("handshake failed: %s\n" % err)
            return
        with open(self.log, "a") as f:
            f.write("handshake done\n")
        super().finish_request(request, client_address)


def self_signed(state):
    cert = os.path.join(state, "server.pem")
    if not os.path.exists(cert):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                        "-subj", "/CN=127.0.0.1", "-keyout", cert, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert)
    return context


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    state = os.path.abspath(sys.argv[1])
    root = os.path.join(state, "ftp")
    os.makedirs(root, exist_ok=True)
    # Names no Windows client could make: listings must not pass them on.
    odd = os.path.join(root, "odd")
    os.makedirs(odd, exist_ok=True)
    for name in ("good.txt", "co:lon.txt", "back\\slash.txt"):
        with open(os.path.join(odd, name), "w") as f:
            f.write("x")

    authorizer = DummyAuthorizer()
    authorizer.add_user("suite", "pass:word", root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    ftp = FTPServer((LOOPBACK, 0), Handler)

    http_port = serve(http.server.ThreadingHTTPServer((LOOPBACK, 0), HttpHandler))
    https_port = serve(TlsServer((LOOPBACK, 0), HttpHandler, self_signed(state),
                                 os.path.join(state, "tls.log")))

    ports = os.path.join(state, "ports.txt")
    with open(ports + ".new", "w") as f:
        f.write("ftp %d\nhttp %d\nhttps %d\n" % (ftp.address[1], http_port, https_port))
    os.replace(ports + ".new", ports)

    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    ftp.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
