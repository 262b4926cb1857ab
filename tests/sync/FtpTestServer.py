#!/usr/bin/python3
"""An FTP or FTPS server on loopback for the transfer tests.

Run with Debian's interpreter (/usr/bin/python3) and its python3-pyftpdlib.
Prints "PORT <n>" on stdout once it listens on 127.0.0.1:<n> (a free port the
system chose). It ends when its stdin reaches end of file (the test program
holds the other end) or on SIGTERM.

Options:
  --root DIR              folder served as "/"
  --account USER PASS     a login with full rights (repeatable)
  --cert FILE --key FILE  FTP over TLS, required on control and data channels
  --stall NAME            a download of a file named NAME sends its first
                          64 KiB and then stalls without closing the channel
  --cut NAME              a download of a file named NAME sends its first
                          64 KiB and then ends the data channel as if the
                          file were complete (the connection broke)
  --stall-upload PREFIX   an upload to a file whose name begins with PREFIX
                          stores its first 64 KiB and then stalls without
                          reading more
  --stall-upload-after N  with --stall-upload: stall after N bytes instead
  --stall-list            a listing of a folder is never answered (the
                          control channel stalls)
  --encoding NAME         the encoding of names on the wire (default cp932)
  --no-size               the server does not know the SIZE command
"""

import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib import handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

STALL_AFTER = 64 * 1024


class StallingFile:
    """Hands out the first STALL_AFTER bytes, then blocks until the end."""

    def __init__(self, inner):
        self._inner = inner
        self._sent = 0
        self.name = inner.name
        self.closed = False

    def read(self, size=-1):
        if self._sent >= STALL_AFTER:
            while True:
                time.sleep(3600)
        if size < 0 or size > STALL_AFTER - self._sent:
            size = STALL_AFTER - self._sent
        data = self._inner.read(size)
        self._sent += len(data)
        return data

    def close(self):
        self.closed = True
        self._inner.close()


class CutFile(StallingFile):
    """Hands out the first STALL_AFTER bytes, then reports the end."""

    def read(self, size=-1):
        if self._sent >= STALL_AFTER:
            return b""
        return super().read(size)


class StallingWriteFile:
    """Stores the first STALL_AFTER bytes, then blocks until the end."""

    def __init__(self, inner, limit):
        self._inner = inner
        self._kept = 0
        self._limit = limit
        self.name = inner.name
        self.closed = False

    def write(self, data):
        room = self._limit - self._kept
        if room > 0:
            self._inner.write(data[:room])
            self._inner.flush()
            self._kept += min(room, len(data))
        if self._kept >= self._limit:
            while True:
                time.sleep(3600)
        return len(data)

    def close(self):
        self.closed = True
        self._inner.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--account", nargs=2, action="append", default=[])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--stall")
    parser.add_argument("--cut")
    parser.add_argument("--stall-upload")
    parser.add_argument("--stall-upload-after", type=int, default=STALL_AFTER)
    parser.add_argument("--stall-list", action="store_true")
    parser.add_argument("--encoding", default="cp932")
    parser.add_argument("--no-size", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)

    authorizer = DummyAuthorizer()
    for user, password in args.account:
        authorizer.add_user(user, password, args.root, perm="elradfmwMT")

    stall_name = args.stall
    cut_name = args.cut
    stall_upload = args.stall_upload
    stall_upload_after = args.stall_upload_after
    encoding = args.encoding

    class TestFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if stall_name and "r" in mode and os.path.basename(filename) == stall_name:
                return StallingFile(f)
            if cut_name and "r" in mode and os.path.basename(filename) == cut_name:
                return CutFile(f)
            if (stall_upload and ("w" in mode or "a" in mode)
                    and os.path.basename(filename).startswith(stall_upload)):
                return StallingWriteFile(f, stall_upload_after)
            return f

    base = TLS_FTPHandler if args.cert else FTPHandler

    class Handler(base):
        def decode(self, data):
            return data.decode(encoding, "strict")

        def push(self, data):
            # Replies carry names; send them in the same encoding.
            if isinstance(data, str):
                data = data.encode(encoding, "replace")
            handlers.asynchat.async_chat.push(self, data)

    class DataHandler(TLS_DTPHandler):
        # Clients may open the data channel's TLS session before they send
        # the transfer command; the stock channel closes a connection that
        # is readable that early.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    if args.stall_list:
        def stall(self, path):
            while True:
                time.sleep(3600)
        Handler.ftp_NLST = stall
        Handler.ftp_LIST = stall
        Handler.ftp_MLSD = stall

    if args.no_size:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "SIZE"}
    Handler.authorizer = authorizer
    Handler.abstracted_fs = TestFS
    Handler.use_sendfile = False
    Handler.banner = "vorn test server"
    Handler.timeout = 120
    Handler.auth_failed_timeout = 0.05
    if args.cert:
        from OpenSSL import SSL
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.use_certificate_chain_file(args.cert)
        context.use_privatekey_file(args.key)
        # Clients resume the control channel's TLS session on the data
        # channel; that needs a session id context.
        context.set_session_id(b"vorn-test-server")
        # pyftpdlib may drop the last records of an upload over TLS 1.3 (it
        # can take the client's close before it has read what came first),
        # keeping a cut file and answering 226; TLS 1.2 is read whole.
        context.set_max_proto_version(SSL.TLS1_2_VERSION)
        Handler.ssl_context = context
        Handler.dtp_handler = DataHandler
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
