#!/usr/bin/env python3
"""A short hostile-request run against a real vodozor-server on loopback.

Sends oversized, chunked, deeply nested, quadratic-shaped and slow requests and bad pictures,
each case a bounded loop, while ordinary requests must still be answered. Reports how many
requests were sent, how many 5xx replies came back (none allowed), the server's peak memory
(under 256 MB allowed) and the most processor time one unauthenticated request took.

Usage: service/tests/hostile_run.py path/to/vodozor-server
"""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PEAK_LIMIT_MB = 256
CPU_LIMIT_S = 0.1


class Run:
    def __init__(self, server, extra=()):
        self.work = tempfile.mkdtemp(prefix="vodozor-hostile-")
        self.log = open(os.path.join(self.work, "server.log"), "w+")
        # An interface of one large script, as the built one is.
        ui = os.path.join(self.work, "ui")
        os.makedirs(os.path.join(ui, "assets"))
        with open(os.path.join(ui, "index.html"), "w") as index:
            index.write("<!doctype html><title>Vodozor</title>")
        self.script_bytes = 1 << 20
        with open(os.path.join(ui, "assets", "app.js"), "wb") as script:
            script.write(b"x" * self.script_bytes)
        self.proc = subprocess.Popen(
            [server, "--listen", "127.0.0.1:0", "--data-dir", os.path.join(self.work, "data"),
             "--password-cost", "min", "--limit", "signups=1000", "--limit", "login-address=100000",
             "--limit", "code-checks=100000",
             # Decodes run one at a time; on a busy machine eight of them outlast the usual wait.
             "--cap", "avatar-decode-wait-ms=120000", "--serve-ui", ui, *extra],
            stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = None
        for _ in range(100):
            self.log.seek(0)
            found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", self.log.read())
            if found:
                self.port = int(found.group(1))
                break
            time.sleep(0.1)
        if self.port is None:
            self.fail("the server did not start")
        self.lock = threading.Lock()
        self.sent = 0
        self.statuses = {}
        self.failures = []
        self.slowest_public_cpu = 0.0

    def fail(self, message):
        self.failures.append(message)

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def exchange(self, head, body=b"", source="127.0.0.1", pieces=None, pause=0.0, timeout=30):
        """Sends one request (head, then body or the pieces, `pause` seconds apart) and returns
        the reply's status and body; status 0 when the server ended the connection without one."""
        with self.lock:
            self.sent += 1
        reply = b""
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=timeout,
                                          source_address=(source, 0)) as s:
                try:
                    s.sendall(head)
                    if body:
                        s.sendall(body)
                    for piece in pieces or []:
                        s.sendall(piece)
                        if pause:
                            time.sleep(pause)
                except OSError:
                    pass  # refused mid-request: the reply may still be waiting
                try:
                    while True:
                        data = s.recv(65536)
                        if not data:
                            break
                        reply += data
                except OSError:
                    pass
        except OSError:
            pass
        status = int(reply[9:12]) if reply.startswith(b"HTTP/1.1 ") else 0
        with self.lock:
            self.statuses[status] = self.statuses.get(status, 0) + 1
        _, _, content = reply.partition(b"\r\n\r\n")
        return status, content

    def request(self, method, path, body=b"", token=None, content_type="application/json",
                source="127.0.0.1", extra=""):
        head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        if token:
            head += f"Authorization: Bearer {token}\r\n"
        if body:
            head += f"Content-Type: {content_type}\r\nContent-Length: {len(body)}\r\n"
        return self.exchange((head + extra + "\r\n").encode(), body, source)

    def login_with_cookie(self, email, password):
        """Signs in and returns the status, the body and the device cookie set ("" when none)."""
        body = json.dumps({"email": email, "password": password}).encode()
        head = (f"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n")
        with self.lock:
            self.sent += 1
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall(head.encode() + body)
            reply = b""
            while True:
                data = s.recv(65536)
                if not data:
                    break
                reply += data
        status = int(reply[9:12]) if reply.startswith(b"HTTP/1.1 ") else 0
        found = re.search(rb"\r\nSet-Cookie: ([^;\r]*)", reply, re.I)
        return status, reply.partition(b"\r\n\r\n")[2], found.group(1).decode() if found else ""

    def chunked(self, path, total, token=None, piece=64 * 1024):
        head = (f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n")
        if token:
            head += f"Authorization: Bearer {token}\r\n"
        data = b"%x\r\n" % piece + b"a" * piece + b"\r\n"
        return self.exchange((head + "\r\n").encode(), pieces=(data for _ in range(total // piece)))

    def public(self, method, path, body):
        """An unauthenticated request, timed in server processor time."""
        before = self.cpu_seconds()
        status, content = self.request(method, path, body)
        used = self.cpu_seconds() - before
        self.slowest_public_cpu = max(self.slowest_public_cpu, used)
        if used > CPU_LIMIT_S:
            self.fail(f"{method} {path} ({len(body)} bytes) took {used:.2f} s of processor time")
        return status, content

    def expect(self, what, status, allowed):
        if status not in allowed:
            self.fail(f"{what}: status {status}, expected one of {sorted(allowed)}")

    def newest_code(self):
        outbox = os.path.join(self.work, "data", "outbox")
        newest = sorted(n for n in os.listdir(outbox) if n.endswith(".eml"))[-1]
        with open(os.path.join(outbox, newest), encoding="utf-8") as mail:
            return re.search(r"^(\d{6})\r?$", mail.read(), re.M).group(1)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the server did not stop within 10 s of SIGTERM")
            self.proc.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def multipart(fields, picture):
    boundary = "hostile0boundary"
    out = b""
    for name, value in fields.items():
        out += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n"
                f"{value}\r\n").encode()
    out += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"avatar\"; "
            f"filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n").encode()
    return out + picture + f"\r\n--{boundary}--\r\n".encode(), f"multipart/form-data; boundary={boundary}"


def png(width, height, depth=8, colour=2, rows=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
    if rows is None:
        channels = {2: 3, 6: 4}[colour]
        row = b"\0" + b"\x80" * (width * channels * depth // 8)
        rows = zlib.compress(row * height, 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth,
                                                                colour, 0, 0, 0))
            + chunk(b"IDAT", rows) + chunk(b"IEND", b""))


def main():
    run = Run(sys.argv[1])
    started = time.monotonic()
    try:
        if run.port is None:
            raise SystemExit(1)
        body, kind = multipart(
            {"email": "diver@example.org", "name": "Diver", "password": "hostile run 1"}, png(64, 64))
        status, _ = run.request("POST", "/api/auth/signup", body, content_type=kind)
        run.expect("sign-up", status, {201})
        status, content = run.request("POST", "/api/auth/verify-email", json.dumps(
            {"email": "diver@example.org", "code": run.newest_code()}).encode())
        run.expect("verification", status, {200})
        token = json.loads(content)["token"]

        # Oversized bodies, declared and chunked, with and without a session.
        for _ in range(4):
            status, _ = run.public("POST", "/api/auth/login", b"{" + b" " * (8 << 20) + b"}")
            run.expect("8 MiB login", status, {413, 0})
        for _ in range(2):
            run.expect("300 MB chunked login", run.chunked("/api/auth/login", 300 << 20)[0], {413, 0})
            run.expect("50 MB chunked plan", run.chunked("/api/dive-plans", 50 << 20, token)[0],
                       {413, 0})
        # A 200 MB header line without its end.
        for _ in range(2):
            status, _ = run.exchange(b"GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ",
                                     pieces=(b"h" * (1 << 20) for _ in range(200)))
            run.expect("200 MB header line", status, {431, 0})

        # Where a request ends: ranges, heads, lengths and bodies left unread.
        many = "bytes=0-" + ",0-" * 4000
        for path in ("/assets/app.js", "/api/auth/me"):
            for _ in range(4):
                status, content = run.request("GET", path, token=token,
                                              extra=f"Range: {many}\r\n")
                run.expect(f"4001 ranges of {path}", status, {200})
                if len(content) > run.script_bytes:
                    run.fail(f"4001 ranges of {path}: {len(content)} bytes in reply")
        lines = b"".join(b"X-Pad-%d: %s\r\n" % (i, b"p" * 60) for i in range(100000))
        for _ in range(4):
            status, _ = run.exchange(b"GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\n\n", lines)
            run.expect("a head ended by bare line feeds, then 6 MB of header lines", status,
                       {400, 431, 0})
        login = json.dumps({"email": "diver@example.org", "password": "hostile run 1"}).encode()
        status, _ = run.exchange(b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 b"Connection: close\r\nContent-Type: text/plain\r\n\r\n", login)
        run.expect("a text/plain login without a length", status, {411})
        smuggled = (f"GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    f"Authorization: Bearer {token}\r\n\r\n").encode()
        for method, path, kind, expected in (("POST", "/api/auth/forgot-password", "text/plain", 415),
                                             ("GET", "/api/dive-plans", "application/json", 200)):
            status, content = run.exchange(
                f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: {kind}\r\n"
                f"Authorization: Bearer {token}\r\n"
                f"Content-Length: {len(smuggled)}\r\n\r\n".encode(), smuggled, timeout=3)
            run.expect(f"a body carrying a request ({method} {path})", status, {expected})
            if b"HTTP/1.1" in content:
                run.fail(f"a body carrying a request ({method} {path}) was answered as a request")
        for length in ("1%30", "+10", "10, 11"):
            status, _ = run.exchange(
                b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                b"application/json\r\nContent-Length: " + length.encode() + b"\r\n\r\n" + login)
            run.expect(f"Content-Length: {length}", status, {400})
        status, _ = run.exchange(
            b"POST /api/dive-plans HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json"
            b"\r\nAuthorization: Bearer " + token.encode() + b"\r\nContent-Length: 2\r\n"
            b"Transfer-Encoding: chunked\r\n\r\n", pieces=[b"%x\r\n" % 65536 + b" " * 65536 + b"\r\n"] * 8)
        run.expect("chunks beside a small length", status, {400})

        # A bearer token alone changes neither the address nor the account's existence.
        for path, fields in (("/api/auth/profile/email/request-change",
                              {"new_email": "taken.over@example.org"}),
                             ("/api/auth/delete-account", {})):
            for password in (None, "hostile guess"):
                body = dict(fields, **({"current_password": password} if password else {}))
                status, content = run.request("POST", path, json.dumps(body).encode(), token)
                run.expect(f"{path} with a token and password {password!r}", status, {400})
                if b"wrong_current_password" not in content:
                    run.fail(f"{path} with a token and password {password!r}: {content[:80]!r}")
        run.expect("the diver after the token-only attempts",
                   run.request("GET", "/api/auth/me", token=token)[0], {200})

        # Another site's page changes nothing, whatever the media type.
        for kind in ("text/plain", "application/json", "application/x-www-form-urlencoded"):
            status, content = run.exchange(
                f"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                f"Origin: https://evil.example\r\nContent-Type: {kind}\r\n"
                f"Content-Length: {len(login)}\r\n\r\n".encode(), login)
            run.expect(f"a cross-site {kind} login", status, {403})
        body, kind = multipart({"email": "crosssite@example.org", "name": "X",
                                "password": "hostile run 1"}, png(8, 8))
        status, _ = run.request("POST", "/api/auth/signup", body, content_type=kind,
                                extra="Origin: http://attacker.example\r\n")
        run.expect("a cross-site multipart sign-up", status, {403})

        # Shares are listed without their links and revoked for good.
        status, content = run.request("POST", "/api/shared-plans", b'{"name":"Hostile"}', token)
        run.expect("a share", status, {201})
        shared = json.loads(content)
        status, content = run.request("GET", "/api/shared-plans", token=token)
        run.expect("the list of shares", status, {200})
        if shared["share_token"].encode() in content:
            run.fail("the list of shares shows a link")
        run.expect("revoking a share", run.request(
            "DELETE", f"/api/shared-plans/{shared['id']}", token=token)[0], {200})
        run.expect("a revoked link", run.request(
            "GET", f"/api/shared-plans/{shared['share_token']}")[0], {404})

        # Names keep no control or direction characters; profile numbers keep the planner's
        # ranges; addresses are compared case-folded.
        status, content = run.request("PUT", "/api/auth/profile/update", json.dumps(
            {"name": "Di\u202ever\u0000\u2066"}).encode(), token)
        run.expect("a name with direction and NUL characters", status, {200})
        if json.loads(content).get("name") != "Diver":
            run.fail(f"a name with direction and NUL characters was kept as {content[:80]!r}")
        for field, value in (("gf_high", 1e9), ("active_ppo2", -1), ("deco_stops_distance", 0.5)):
            status, _ = run.request("PUT", "/api/auth/profile/diver",
                                    json.dumps({field: value}).encode(), token)
            run.expect(f"{field} = {value}", status, {400})
        status, _ = run.request("POST", "/api/auth/login", json.dumps(
            {"email": "DIVER@EXAMPLE.ORG", "password": "hostile run 1"}).encode())
        run.expect("a login with the address in capitals", status, {200})

        # Ten strangers' addresses with ten wrong passwords each never lock out the owner's device.
        status, _, cookie = run.login_with_cookie("diver@example.org", "hostile run 1")
        run.expect("the owner's login", status, {200})
        wrong = json.dumps({"email": "diver@example.org", "password": "not it"}).encode()
        for i in range(10):
            for _ in range(10):
                run.request("POST", "/api/auth/login", wrong, source=f"127.0.1.{i + 1}")
        run.expect("the owner without the device cookie", run.request(
            "POST", "/api/auth/login", login, source="127.0.2.1")[0], {429})
        run.expect("the owner's known device", run.request(
            "POST", "/api/auth/login", login, extra=f"Cookie: {cookie}\r\n")[0], {200})

        # Argon2id work at once is bounded: parallel logins are answered or turned away with 503.
        replies = []
        unknown = [threading.Thread(target=lambda i=i: replies.append(run.request(
            "POST", "/api/auth/login", json.dumps({"email": f"nobody{i}@example.org",
                                                   "password": "x"}).encode(),
            source=f"127.0.3.{i + 1}")[0])) for i in range(32)]
        for thread in unknown:
            thread.start()
        for thread in unknown:
            thread.join()
        run.expect("32 parallel logins for unknown addresses", max(replies), {401, 503})

        # Deeply nested and quadratic-shaped JSON.
        deep = b"[" * 60000 + b"]" * 60000
        for body in (deep[:60000], b'{"email":"a@example.org","password":' + deep[:30000] + b"}"):
            run.expect("deep login", run.public("POST", "/api/auth/login", body)[0], {400})
        run.expect("deep plan", run.request("POST", "/api/dive-plans", b"[" * (1 << 20), token)[0],
                   {400})
        objects = b'{"email":"a@example.org","password":"x","x":[' + b"{}," * 20000 + b"{}]}"
        for _ in range(4):
            run.expect("quadratic login", run.public("POST", "/api/auth/login", objects)[0], {401})
        plan = b'{"name":"Many","x":[' + b"{}," * 2000000 + b"{}]}"
        run.expect("6 MB of objects", run.request("POST", "/api/dive-plans", plan, token)[0],
                   {413})

        # Bad pictures, eight sign-ups at once.
        bomb = png(6324, 6324, 16, 6, rows=zlib.compress(b"\0" * 4096))
        pictures = [bomb, png(3000, 3000), b"BM" + b"\0" * 4096, bomb,
                    png(3000, 3000), b"\x89PNG\r\n\x1a\nnonsense", bomb, png(4000, 4000)]
        threads = []
        for i, picture in enumerate(pictures):
            body, kind = multipart({"email": f"pic{i}@example.org", "name": "Pic",
                                    "password": "hostile run 1", "crop_x": "0", "crop_y": "0",
                                    "crop_width": "64", "crop_height": "64"}, picture)
            threads.append(threading.Thread(target=lambda b=body, k=kind: run.expect(
                "picture sign-up", run.request("POST", "/api/auth/signup", b, content_type=k)[0],
                {201, 400, 413})))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

        # Slow clients: 32 heads and bodies dribbled from two other addresses while a diver works.
        slow = []
        for i in range(16):
            slow.append(threading.Thread(target=run.exchange, kwargs=dict(
                head=b"GET /api/auth/me HTTP/1.1\r\n", source="127.0.0.2",
                pieces=[b"X-Slow: 1\r\n"] * 5, pause=0.8, timeout=2)))
            slow.append(threading.Thread(target=run.exchange, kwargs=dict(
                head=b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     b"Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
                source="127.0.0.3", pieces=[b" " * 8] * 5, pause=0.8, timeout=2)))
        for thread in slow:
            thread.start()
        time.sleep(0.5)
        for _ in range(6):
            asked = time.monotonic()
            status, _ = run.request("GET", "/api/dive-plans", token=token)
            run.expect("a diver's request among slow clients", status, {200})
            if time.monotonic() - asked > 2:
                run.fail("a diver's request waited more than 2 s behind slow clients")
            time.sleep(0.5)
        for thread in slow:
            thread.join()

        fives = sum(n for status, n in run.statuses.items() if status >= 500)
        peak = run.peak_mb()
        print(f"hostile run: {run.sent} requests sent, {fives} 5xx, server peak memory "
              f"{peak:.0f} MB, slowest unauthenticated request {run.slowest_public_cpu * 1000:.0f} "
              f"ms of processor time, {time.monotonic() - started:.1f} s")
        if fives:
            run.fail(f"{fives} replies were 5xx")
        if peak >= PEAK_LIMIT_MB:
            run.fail(f"peak memory {peak:.0f} MB is not under {PEAK_LIMIT_MB} MB")
    finally:
        run.stop()
    for failure in run.failures:
        print("hostile run: " + failure)
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
