#!/usr/bin/env python3
"""The account service's long run: hostile requests by the hundred thousand, then SIGKILLs under
write load, against a real vodozor-server on SQLite and on a throwaway PostgreSQL cluster.

Hostile phase: --requests requests (default 100000) drawn from every kind the service suite's
hostile run sends (service/tests/hostile_run.py; its server set-up and request helpers are used
here), on --threads connections at once, while slow clients dribble heads and bodies from another
address all along. Each reply is checked against the statuses its kind may get; any other status,
5xx included, is counted as unexpected.

Kill phase: --kills times (default 100) four writers create plans as fast as the server answers
and the server is killed with SIGKILL after a random number of acknowledged writes; it is then
started again on the same database. At the end every acknowledged plan must be listed (and the
SQLite file must pass its integrity check).

Prints the figures of each backend: requests, statuses, unexpected replies, peak memory (VmHWM),
kills, acknowledged and lost writes. Exits non-zero when anything unexpected happened.

Usage: service/bench/long_run.py [--server build/bin/vodozor-server] [--backends sqlite,postgresql]
                                 [--requests 100000] [--kills 100] [--threads 4]
The server is also taken from VODOZOR_SERVER. Not part of the test command: it runs for a long time.
"""
import argparse
import http.client
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import hostile_run as H  # noqa: E402

PASSWORD = "long run 1"
QUOTAS = ["--cap", "plans=10000000", "--cap", "shares=10000000", "--limit", "signups=100000"]


def sign_up(run, email):
    body, kind = H.multipart({"email": email, "name": "Long", "password": PASSWORD}, H.png(64, 64))
    status, _ = run.request("POST", "/api/auth/signup", body, content_type=kind)
    if status != 201:
        raise SystemExit(f"long run: sign-up answered {status}")
    status, content = run.request("POST", "/api/auth/verify-email", json.dumps(
        {"email": email, "code": run.newest_code()}).encode())
    if status != 200:
        raise SystemExit(f"long run: verification answered {status}")
    return json.loads(content)["token"]


class Mix:
    """The kinds of hostile request, each one exchange checked against what it may get."""

    def __init__(self, run, token, cookie):
        self.run = run
        self.token = token
        self.cookie = cookie
        self.login = json.dumps({"email": "long@example.org", "password": PASSWORD}).encode()
        self.many_ranges = "bytes=0-" + ",0-" * 4000
        self.bare_lf_lines = b"".join(b"X-Pad-%d: %s\r\n" % (i, b"p" * 60) for i in range(1000))
        self.smuggled = (f"GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         f"Authorization: Bearer {token}\r\n\r\n").encode()
        self.bomb = H.png(6324, 6324, 16, 6, rows=zlib.compress(b"\0" * 4096))
        self.avatar = H.multipart({}, H.png(32, 32))
        self.bomb_avatar = H.multipart({}, self.bomb)
        self.deep = b'{"email":"a@example.org","password":' + b"[" * 30000 + b"}"
        self.counter = 0
        self.lock = threading.Lock()
        # (weight, finding, function)
        self.kinds = [
            (1, "ranges on a file", self.ranges_file),
            (4, "ranges on the API", self.ranges_api),
            (4, "a head ended by bare line feeds", self.bare_lf),
            (4, "a body without a length", self.no_length),
            (4, "a body carrying a request", self.smuggle),
            (4, "an encoded or doubled length", self.odd_length),
            (4, "chunks beside a length", self.chunks_and_length),
            (2, "a picture inflating past its size", self.picture_bomb),
            (1, "a small picture", self.small_picture),
            (8, "a stranger's wrong password", self.stranger_login),
            (4, "an unknown address from a new caller", self.unknown_login),
            (2, "the owner's known device", self.owner_login),
            (4, "a bearer token alone changing the address or deleting", self.token_only),
            (4, "a cross-site write", self.cross_site),
            (2, "a share made, listed and revoked", self.share),
            (4, "a name with control and direction characters", self.name),
            (4, "a profile number out of range", self.profile_number),
            (4, "deeply nested JSON", self.deep_json),
            (1, "a wrong reset code from a stranger", self.reset_code),
        ]
        self.table = [k for weight, *k in self.kinds for _ in range(weight)]

    def next_id(self):
        with self.lock:
            self.counter += 1
            return self.counter

    def check(self, what, status, allowed):
        self.run.expect(what, status, allowed)

    def ranges_file(self):
        status, content = self.run.request("GET", "/assets/app.js",
                                           extra=f"Range: {self.many_ranges}\r\n")
        self.check("ranges on a file", status, {200})
        if len(content) > self.run.script_bytes:
            self.run.fail(f"ranges on a file: {len(content)} bytes in reply")

    def ranges_api(self):
        status, content = self.run.request("GET", "/api/auth/me", token=self.token,
                                           extra=f"Range: {self.many_ranges}\r\n")
        self.check("ranges on the API", status, {200})

    def bare_lf(self):
        status, _ = self.run.exchange(b"GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\n\n",
                                      self.bare_lf_lines)
        self.check("a head ended by bare line feeds", status, {400, 431, 0})

    def no_length(self):
        status, _ = self.run.exchange(b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      b"Connection: close\r\nContent-Type: text/plain\r\n\r\n",
                                      self.login)
        self.check("a body without a length", status, {411})

    def smuggle(self):
        """A body holding an authenticated request: answered once, never as a second request.
        A body the server refuses unread ends the connection; one it reads keeps it open, so
        the reply is read by its length and the connection watched a moment for a second one."""
        method, path, kind, expected = random.choice(
            (("POST", "/api/auth/forgot-password", "text/plain", 415),
             ("GET", "/api/dive-plans", "application/json", 200)))
        head = (f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: {kind}\r\n"
                f"Authorization: Bearer {self.token}\r\n"
                f"Content-Length: {len(self.smuggled)}\r\n\r\n").encode()
        with self.run.lock:
            self.run.sent += 1
        reply = b""
        try:
            with socket.create_connection(("127.0.0.1", self.run.port), timeout=10) as s:
                s.sendall(head + self.smuggled)
                while True:
                    head_end = reply.find(b"\r\n\r\n")
                    if head_end >= 0:
                        found = re.search(rb"\r\ncontent-length: *(\d+)", reply[:head_end], re.I)
                        if found and len(reply) >= head_end + 4 + int(found.group(1)):
                            s.settimeout(0.3)
                    try:
                        data = s.recv(65536)
                    except socket.timeout:
                        break
                    if not data:
                        break
                    reply += data
        except OSError:
            pass
        status = int(reply[9:12]) if reply.startswith(b"HTTP/1.1 ") else 0
        with self.run.lock:
            self.run.statuses[status] = self.run.statuses.get(status, 0) + 1
        self.check(f"a body carrying a request ({method} {path})", status, {expected})
        if reply.count(b"HTTP/1.1 ") > 1:
            self.run.fail(f"a body carrying a request ({method} {path}) was answered as a request")

    def odd_length(self):
        length = random.choice(("1%30", "+10", "10, 11", "0x10", "-1"))
        status, _ = self.run.exchange(
            b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            b"application/json\r\nContent-Length: " + length.encode() + b"\r\n\r\n" + self.login)
        self.check(f"Content-Length: {length}", status, {400})

    def chunks_and_length(self):
        status, _ = self.run.exchange(
            b"POST /api/dive-plans HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json"
            b"\r\nAuthorization: Bearer " + self.token.encode() + b"\r\nContent-Length: 2\r\n"
            b"Transfer-Encoding: chunked\r\n\r\n", b"4\r\n{}{}\r\n0\r\n\r\n")
        self.check("chunks beside a length", status, {400})

    def picture_bomb(self):
        body, kind = self.bomb_avatar
        status, _ = self.run.request("PUT", "/api/auth/profile/avatar", body, self.token, kind)
        self.check("a picture inflating past its size", status, {400, 413})

    def small_picture(self):
        body, kind = self.avatar
        status, _ = self.run.request("PUT", "/api/auth/profile/avatar", body, self.token, kind)
        self.check("a small picture", status, {200})

    def stranger_login(self):
        wrong = json.dumps({"email": "long@example.org", "password": "not it"}).encode()
        n = self.next_id()
        status, _ = self.run.request("POST", "/api/auth/login", wrong,
                                     source=f"127.0.{1 + n % 10}.{1 + n // 10 % 200}")
        self.check("a stranger's wrong password", status, {401, 429})

    def unknown_login(self):
        n = self.next_id()
        body = json.dumps({"email": f"nobody{n}@example.org", "password": "x"}).encode()
        # Callers from ever new addresses fill the rate-limit table, which must evict.
        status, _ = self.run.request("POST", "/api/auth/login", body,
                                     source=f"127.{20 + n // 65000 % 200}.{n // 250 % 250}.{1 + n % 250}")
        self.check("an unknown address from a new caller", status, {401})

    def owner_login(self):
        status, _ = self.run.request("POST", "/api/auth/login", self.login,
                                     extra=f"Cookie: {self.cookie}\r\n")
        self.check("the owner's known device", status, {200})

    def token_only(self):
        path, fields = random.choice((("/api/auth/profile/email/request-change",
                                       {"new_email": "taken.over@example.org"}),
                                      ("/api/auth/delete-account", {})))
        body = dict(fields, **random.choice(({}, {"current_password": "a guess"})))
        status, content = self.run.request("POST", path, json.dumps(body).encode(), self.token)
        self.check(f"{path} with a bearer token alone", status, {400, 429})

    def cross_site(self):
        kind = random.choice(("text/plain", "application/json",
                              "application/x-www-form-urlencoded"))
        status, _ = self.run.exchange(
            f"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            f"Origin: https://evil.example\r\nContent-Type: {kind}\r\n"
            f"Content-Length: {len(self.login)}\r\n\r\n".encode(), self.login)
        self.check(f"a cross-site {kind} login", status, {403})

    def share(self):
        status, content = self.run.request("POST", "/api/shared-plans", b'{"name":"Long"}',
                                           self.token)
        self.check("a share", status, {201})
        if status != 201:
            return
        shared = json.loads(content)
        self.check("revoking a share", self.run.request(
            "DELETE", f"/api/shared-plans/{shared['id']}", token=self.token)[0], {200})
        self.check("a revoked link", self.run.request(
            "GET", f"/api/shared-plans/{shared['share_token']}")[0], {404})

    def name(self):
        status, content = self.run.request("PUT", "/api/auth/profile/update", json.dumps(
            {"name": "Lo\u202eng\u0000\u2066"}).encode(), self.token)
        self.check("a name with direction and NUL characters", status, {200})
        if status == 200 and json.loads(content).get("name") != "Long":
            self.run.fail(f"a name with direction and NUL characters kept as {content[:80]!r}")

    def profile_number(self):
        field, value = random.choice((("gf_high", 1e9), ("active_ppo2", -1),
                                      ("deco_stops_distance", 0.5), ("gf_low", float("1e308"))))
        status, _ = self.run.request("PUT", "/api/auth/profile/diver",
                                     json.dumps({field: value}).encode(), self.token)
        self.check(f"{field} = {value}", status, {400})

    def deep_json(self):
        status, _ = self.run.request("POST", "/api/auth/login", self.deep)
        self.check("deeply nested JSON", status, {400})

    def reset_code(self):
        n = self.next_id()
        status, _ = self.run.request("POST", "/api/auth/reset-password", json.dumps(
            {"email": "long@example.org", "code": "%06d" % (n % 1000000),
             "new_password": "taken over 1"}).encode(), source=f"127.0.9.{1 + n % 250}")
        self.check("a wrong reset code from a stranger", status, {400, 429})


def slow_clients(run, stop):
    """Eight slow connections from one address at any time, heads and bodies dribbled."""
    def one(i):
        while not stop.is_set():
            if i % 2:
                run.exchange(b"GET /api/auth/me HTTP/1.1\r\n", source="127.0.0.2",
                             pieces=[b"X-Slow: 1\r\n"] * 4, pause=0.8, timeout=3)
            else:
                run.exchange(b"POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             b"Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
                             source="127.0.0.2", pieces=[b" " * 8] * 4, pause=0.8, timeout=3)
    threads = [threading.Thread(target=one, args=(i,), daemon=True) for i in range(8)]
    for thread in threads:
        thread.start()
    return threads


def hostile_phase(server, database, requests, threads):
    extra = list(QUOTAS) + (["--database", database] if database else [])
    run = H.Run(server, extra)
    started = time.monotonic()
    try:
        if run.port is None:
            raise SystemExit("long run: the server did not start")
        token = sign_up(run, "long@example.org")
        status, _, cookie = run.login_with_cookie("long@example.org", PASSWORD)
        if status != 200 or not cookie:
            raise SystemExit(f"long run: the owner's login answered {status}")
        mix = Mix(run, token, cookie)
        stop = threading.Event()
        slow = slow_clients(run, stop)
        counts = {}
        lock = threading.Lock()
        slowest_diver = [0.0]

        def worker():
            while True:
                what, kind = random.choice(mix.table)
                with lock:
                    if run.sent >= requests:
                        return
                    counts[what] = counts.get(what, 0) + 1
                kind()

        def diver():
            # A signed-in diver's request every half second, beside everything else.
            while not stop.is_set():
                asked = time.monotonic()
                mix.check("a diver's list of plans",
                          run.request("GET", "/api/dive-plans", token=token)[0], {200})
                slowest_diver[0] = max(slowest_diver[0], time.monotonic() - asked)
                time.sleep(0.5)

        workers = [threading.Thread(target=worker) for _ in range(threads)]
        watcher = threading.Thread(target=diver, daemon=True)
        watcher.start()
        last = time.monotonic()
        for thread in workers:
            thread.start()
        while any(t.is_alive() for t in workers):
            time.sleep(1)
            if time.monotonic() - last > 30:
                last = time.monotonic()
                print(f"  {run.sent} requests, {time.monotonic() - started:.0f} s", flush=True)
        stop.set()
        for thread in slow + [watcher]:
            thread.join()
        fives = sum(n for status, n in run.statuses.items() if status >= 500)
        return {
            "requests": run.sent,
            "seconds": time.monotonic() - started,
            "statuses": dict(sorted(run.statuses.items())),
            "kinds": counts,
            "fives": fives,
            "unexpected": len(run.failures),
            "failures": run.failures[:20],
            "peak_mb": run.peak_mb(),
            "slowest_diver_s": slowest_diver[0],
        }
    finally:
        run.stop()


class Server:
    def __init__(self, path, args, work):
        self.path, self.args, self.work = path, args, work
        self.proc = None

    def start(self, attempts=2):
        self.starts = getattr(self, "starts", 0) + 1
        path = os.path.join(self.work, f"server-{self.starts}.log")
        with open(path, "w") as log:
            self.proc = subprocess.Popen([self.path, "--listen", "127.0.0.1:0", *self.args],
                                         stdout=subprocess.DEVNULL, stderr=log)
        for _ in range(600):
            with open(path) as log:
                found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", log.read())
            if found:
                self.port = int(found.group(1))
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        code = self.proc.poll()
        if code is None:
            self.kill()
        with open(path) as log:
            text = log.read()[-2000:]
        if attempts > 1:
            print(f"long run: the server did not start (exit {code}), once more:\n{text}")
            self.failed_starts = getattr(self, "failed_starts", 0) + 1
            return self.start(attempts - 1)
        raise SystemExit(f"long run: the server did not start (exit {code}):\n{text}")

    def call(self, method, path, body=None, token=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        conn.request(method, path, body=json.dumps(body) if body is not None else None,
                     headers=headers)
        reply = conn.getresponse()
        data = reply.read()
        conn.close()
        return reply.status, data

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def kill_phase(server_path, database, kills):
    work = tempfile.mkdtemp(prefix="vodozor-long-run-")
    args = ["--data-dir", os.path.join(work, "data"), "--password-cost", "min",
            "--limit", "login-account=100000", *QUOTAS]
    if database:
        args += ["--database", database]
    server = Server(server_path, args, work)
    started = time.monotonic()
    acked, unexpected, statuses = set(), [], {}
    lock = threading.Lock()
    try:
        server.start()
        email = "killed@example.org"
        status, _ = server.call("POST", "/api/auth/signup",
                                {"email": email, "name": "Killed", "password": PASSWORD})
        outbox = os.path.join(work, "data", "outbox")
        newest = sorted(n for n in os.listdir(outbox) if n.endswith(".eml"))[-1]
        with open(os.path.join(outbox, newest), encoding="utf-8") as mail:
            code = re.search(r"^(\d{6})\r?$", mail.read(), re.M).group(1)
        status, content = server.call("POST", "/api/auth/verify-email",
                                      {"email": email, "code": code})
        if status != 200:
            raise SystemExit(f"long run: verification answered {status}")
        token = json.loads(content)["token"]
        for cycle in range(kills):
            if cycle:
                server.start()
            target = random.randint(5, 60)
            done = threading.Event()
            count = [0]

            def writer(n):
                conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
                i = 0
                while True:
                    i += 1
                    name = f"k{cycle}-w{n}-{i}"
                    try:
                        conn.request("POST", "/api/dive-plans", body=json.dumps(
                            {"name": name, "max_depth": 30, "bottom_time": 20,
                             "segments": [1, 2, 3]}),
                            headers={"Content-Type": "application/json",
                                     "Authorization": f"Bearer {token}"})
                        reply = conn.getresponse()
                        reply.read()
                    except (OSError, http.client.HTTPException):
                        return  # the server is gone
                    with lock:
                        statuses[reply.status] = statuses.get(reply.status, 0) + 1
                        if reply.status == 201:
                            acked.add(name)
                            count[0] += 1
                            if count[0] >= target:
                                done.set()
                        else:
                            unexpected.append(f"cycle {cycle}: {name} answered {reply.status}")
                            return

            writers = [threading.Thread(target=writer, args=(n,)) for n in range(4)]
            for thread in writers:
                thread.start()
            done.wait(20)
            server.kill()
            for thread in writers:
                thread.join()
        integrity = "not checked"
        if not database and shutil.which("sqlite3"):
            integrity = subprocess.run(
                ["sqlite3", os.path.join(work, "data", "vodozor.db"),
                 "PRAGMA integrity_check; PRAGMA foreign_key_check;"],
                capture_output=True, text=True).stdout.strip()
        server.start()
        status, content = server.call("GET", "/api/dive-plans", token=token)
        listed = {plan["name"] for plan in json.loads(content)} if status == 200 else set()
        server.kill()
        lost = acked - listed
        return {
            "kills": kills,
            "seconds": time.monotonic() - started,
            "acknowledged": len(acked),
            "listed": len(listed),
            "lost": len(lost),
            "write_statuses": dict(sorted(statuses.items())),
            "unexpected": len(unexpected),
            "failures": unexpected[:20],
            "integrity": integrity,
            "failed_starts": getattr(server, "failed_starts", 0),
        }
    finally:
        if server.proc and server.proc.poll() is None:
            server.kill()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    root = os.path.normpath(os.path.join(HERE, "..", ".."))
    parser.add_argument("--server", default=os.environ.get(
        "VODOZOR_SERVER", os.path.join(root, "build", "bin", "vodozor-server")))
    parser.add_argument("--backends", default="sqlite,postgresql")
    parser.add_argument("--requests", type=int, default=100000)
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--threads", type=int, default=4)
    options = parser.parse_args()
    pg = os.path.join(HERE, "..", "tests", "pg_cluster.sh")
    ok = True
    for backend in options.backends.split(","):
        cluster = None
        hostile_db = kill_db = ""
        try:
            if backend == "postgresql":
                cluster = tempfile.mkdtemp(prefix="vodozor-long-run-pg-")
                url = subprocess.run([pg, "start", cluster], check=True, capture_output=True,
                                     text=True).stdout.strip()
                for name in ("hostile", "kills"):
                    subprocess.run(["psql", "-X", url, "-qc", f"CREATE DATABASE {name}"],
                                   check=True)
                base = url.rsplit("/", 1)[0]
                hostile_db, kill_db = f"{base}/hostile", f"{base}/kills"
            elif backend != "sqlite":
                raise SystemExit(f"long run: unknown backend {backend}")
            print(f"== {backend}: {options.requests} hostile requests", flush=True)
            hostile = {} if options.requests <= 0 else hostile_phase(options.server, hostile_db, options.requests, options.threads)
            if hostile:
                print(f"{backend} hostile: {hostile['requests']} requests in {hostile['seconds']:.0f} s, "
                      f"statuses {hostile['statuses']}, {hostile['fives']} 5xx, "
                      f"{hostile['unexpected']} unexpected, peak memory {hostile['peak_mb']:.0f} MB, "
                      f"slowest diver request {hostile['slowest_diver_s'] * 1000:.0f} ms")
                print(f"{backend} kinds: {json.dumps(hostile['kinds'], sort_keys=True)}")
                for failure in hostile["failures"]:
                    print(f"  {failure}")
            print(f"== {backend}: {options.kills} SIGKILLs under write load", flush=True)
            killed = kill_phase(options.server, kill_db, options.kills)
            print(f"{backend} kills: {killed['kills']} SIGKILLs in {killed['seconds']:.0f} s, "
                  f"{killed['acknowledged']} acknowledged writes, {killed['lost']} lost "
                  f"({killed['listed']} listed), write statuses {killed['write_statuses']}, "
                  f"{killed['unexpected']} unexpected, integrity {killed['integrity']}, "
                  f"{killed['failed_starts']} failed starts")
            for failure in killed["failures"]:
                print(f"  {failure}")
            ok = ok and hostile.get("unexpected", 0) == 0 and hostile.get("fives", 0) == 0 and \
                killed["lost"] == 0 and killed["unexpected"] == 0 and \
                killed["integrity"] in ("ok", "not checked")
        finally:
            if cluster:
                subprocess.run([pg, "stop", cluster], check=False)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
