#!/usr/bin/env python3
"""A payment gateway for the tests: HTTPS on 127.0.0.1 only, with the certificate it is given.
Answers POST /pay/gateway with a signed reply about the order it was sent and writes every
request to the output folder (reqN.body, reqN.json). Prints "PORT <n>" once it listens and ends
when its input is closed or by itself after --lifetime seconds.

Options:
  --cert F --key F   the server's certificate and private key
  --merchant-key K   the key that signs the replies
  --mode M           paid (default) | waiting | pending (pay waits, query: paid) | http500 | sleep
  --delay S          seconds to wait before answering (sleep mode: before anything is sent)
  --out DIR          where requests go
  --lifetime S       seconds until the server ends itself (default 60)
"""
import argparse
import hashlib
import http.server
import json
import os
import ssl
import sys
import threading
import time
import xml.etree.ElementTree as ET


def sign(fields, key):
    pairs = sorted(((k, v) for k, v in fields.items() if v and k != "sign"), key=lambda p: p[0].lower())
    text = "&".join(k + "=" + v for k, v in pairs) + "&key=" + key
    return hashlib.md5(text.encode("utf-8")).hexdigest().upper()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--merchant-key", required=True)
    ap.add_argument("--mode", default="paid")
    ap.add_argument("--delay", type=float, default=0)
    ap.add_argument("--out", required=True)
    ap.add_argument("--lifetime", type=float, default=60)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    counter = [0]
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with lock:
                counter[0] += 1
                n = counter[0]
            with open(os.path.join(args.out, "req%d.body" % n), "wb") as f:
                f.write(body)
            with open(os.path.join(args.out, "req%d.json" % n), "w") as f:
                json.dump({"path": self.path, "content_type": self.headers.get("Content-Type", "")}, f)
            if args.delay:
                time.sleep(args.delay)
            if args.mode == "http500":
                self.reply(500, b"gateway error")
                return
            text = body.decode("utf-8-sig")
            req = {child.tag: (child.text or "") for child in ET.fromstring(text)}
            fields = {"status": "0", "out_trade_no": req.get("out_trade_no", ""), "nonce_str": "n" * 32,
                      "trade_type": "pay.weixin.micropay", "transaction_id": "T%d" % n}
            waits = args.mode == "waiting" or (args.mode == "pending" and req.get("service") != "unified.trade.query")
            if waits:
                fields.update({"result_code": "1", "need_query": "Y", "err_msg": "需要用户输入支付密码"})
            elif req.get("service") == "unified.trade.query":
                fields.update({"result_code": "0", "trade_state": "SUCCESS", "total_fee": "1999"})
            else:
                fields.update({"result_code": "0", "total_fee": req.get("total_fee", "")})
            fields["sign"] = sign(fields, args.merchant_key)
            xml = "<xml>" + "".join("<%s><![CDATA[%s]]></%s>" % (k, v, k) for k, v in fields.items()) + "</xml>"
            self.reply(200, xml.encode("utf-8"))

        def reply(self, code, data):
            self.send_response(code)
            self.send_header("Content-Type", "text/xml; charset=UTF-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, server.shutdown).start()

    def end_with_input():
        # the test closes our input when it is done with us
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_input, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
