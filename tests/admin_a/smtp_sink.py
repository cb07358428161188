#!/usr/bin/env python3
"""A small SMTP server for the mail tests: listens on 127.0.0.1 only, takes mails and writes
each one to the output folder (raw message, a JSON summary made with the standard email parser,
and every attachment as a file). Prints "PORT <n>" on stdout once it listens.

Options:
  --out DIR            where received mails go (required)
  --user U --password P  accept AUTH PLAIN / LOGIN with these only (otherwise no AUTH offered)
  --refuse-auth        answer every AUTH with 535
  --cert F --key F     offer STARTTLS with this certificate
  --require-tls        refuse MAIL before STARTTLS
"""
import argparse
import base64
import json
import os
import socket
import ssl
import sys
import threading
from email import policy
from email.parser import BytesParser


class Session:
    def __init__(self, conn, args, counter):
        self.conn = conn
        self.args = args
        self.counter = counter
        self.file = conn.makefile("rb")
        self.tls = False
        self.authed_user = None
        self.auth_mech = None
        self.mail_from = None
        self.rcpts = []

    def send(self, line):
        self.conn.sendall((line + "\r\n").encode("ascii"))

    def readline(self):
        line = self.file.readline(65536)
        if not line:
            raise EOFError()
        return line.decode("utf-8", "replace").rstrip("\r\n")

    def ehlo_lines(self):
        lines = ["sink.localhost"]
        if self.args.cert and not self.tls:
            lines.append("STARTTLS")
        if (self.args.user or self.args.refuse_auth):
            lines.append("AUTH PLAIN LOGIN")
        lines.append("8BITMIME")
        return lines

    def check_auth(self, user, password):
        if self.args.refuse_auth:
            return False
        return user == self.args.user and password == self.args.password

    def run(self):
        self.send("220 sink.localhost ESMTP test sink")
        while True:
            line = self.readline()
            verb = line.split(" ", 1)[0].upper()
            rest = line[len(verb):].strip()
            if verb in ("EHLO", "HELO"):
                lines = self.ehlo_lines()
                for l in lines[:-1]:
                    self.send("250-" + l)
                self.send("250 " + lines[-1])
            elif verb == "STARTTLS" and self.args.cert and not self.tls:
                self.send("220 Ready to start TLS")
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.load_cert_chain(self.args.cert, self.args.key)
                self.conn = ctx.wrap_socket(self.conn, server_side=True)
                self.file = self.conn.makefile("rb")
                self.tls = True
            elif verb == "AUTH":
                parts = rest.split()
                mech = parts[0].upper() if parts else ""
                if mech == "PLAIN":
                    if len(parts) > 1:
                        data = parts[1]
                    else:
                        self.send("334 ")
                        data = self.readline()
                    try:
                        _, user, password = base64.b64decode(data).decode("utf-8").split("\0")
                    except Exception:
                        self.send("501 bad auth data")
                        continue
                elif mech == "LOGIN":
                    if len(parts) > 1:
                        user = base64.b64decode(parts[1]).decode("utf-8")
                    else:
                        self.send("334 VXNlcm5hbWU6")
                        user = base64.b64decode(self.readline()).decode("utf-8")
                    self.send("334 UGFzc3dvcmQ6")
                    password = base64.b64decode(self.readline()).decode("utf-8")
                else:
                    self.send("504 mechanism not supported")
                    continue
                if self.check_auth(user, password):
                    self.authed_user = user
                    self.auth_mech = mech
                    self.send("235 Authentication successful")
                else:
                    self.send("535 Authentication failed")
            elif verb == "MAIL":
                if self.args.require_tls and not self.tls:
                    self.send("530 Must issue STARTTLS first")
                    continue
                if self.args.user and not self.authed_user:
                    self.send("530 Authentication required")
                    continue
                self.mail_from = rest[5:].strip() if rest.upper().startswith("FROM:") else rest
                self.rcpts = []
                self.send("250 OK")
            elif verb == "RCPT":
                if self.mail_from is None:
                    self.send("503 need MAIL first")
                    continue
                self.rcpts.append(rest[3:].strip() if rest.upper().startswith("TO:") else rest)
                self.send("250 OK")
            elif verb == "DATA":
                if not self.rcpts:
                    self.send("503 need RCPT first")
                    continue
                self.send("354 End data with <CR><LF>.<CR><LF>")
                chunks = []
                while True:
                    raw = self.file.readline(1 << 20)
                    if not raw:
                        raise EOFError()
                    if raw in (b".\r\n", b".\n"):
                        break
                    if raw.startswith(b".."):
                        raw = raw[1:]
                    chunks.append(raw)
                self.store(b"".join(chunks))
                self.send("250 OK queued")
                self.mail_from = None
                self.rcpts = []
            elif verb == "RSET":
                self.mail_from = None
                self.rcpts = []
                self.send("250 OK")
            elif verb == "NOOP":
                self.send("250 OK")
            elif verb == "QUIT":
                self.send("221 Bye")
                return
            else:
                self.send("502 command not implemented")

    def store(self, data):
        with self.counter["lock"]:
            self.counter["n"] += 1
            n = self.counter["n"]
        base = os.path.join(self.args.out, "mail%d" % n)
        os.makedirs(base, exist_ok=True)
        with open(os.path.join(base, "raw.eml"), "wb") as f:
            f.write(data)
        msg = BytesParser(policy=policy.default).parsebytes(data)
        body = ""
        attachments = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                content = part.get_payload(decode=True)
                safe = "att%d.bin" % len(attachments)
                with open(os.path.join(base, safe), "wb") as f:
                    f.write(content)
                attachments.append({"name": name, "file": safe, "type": part.get_content_type(),
                                    "size": len(content)})
            elif part.get_content_type() == "text/plain":
                body = part.get_content()
        summary = {
            "mail_from": self.mail_from,
            "rcpts": self.rcpts,
            "auth_user": self.authed_user,
            "auth_mech": self.auth_mech,
            "tls": self.tls,
            "subject": str(msg["subject"]),
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "priority": str(msg.get("X-Priority", "")),
            "defects": [str(d) for d in msg.defects],
            "body": body,
            "attachments": attachments,
        }
        with open(os.path.join(base, "mail.json.tmp"), "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        os.replace(os.path.join(base, "mail.json.tmp"), os.path.join(base, "mail.json"))


def serve(conn, args, counter):
    try:
        Session(conn, args, counter).run()
    except (EOFError, ConnectionError, ssl.SSLError, OSError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse-auth", action="store_true")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--require-tls", action="store_true")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(5)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    counter = {"n": 0, "lock": threading.Lock()}
    # The test ends the sink by closing our stdin (or killing us).
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn, args, counter), daemon=True).start()


if __name__ == "__main__":
    main()
