#!/usr/bin/env python3
"""Real vodozor-server processes on one database: what instances must agree on, and writes
under a SIGKILL and under parallel load.

  shared  two instances on one database share the login limit for wrong passwords, a code used
          on one is refused on the other, wrong codes sent to both count toward one limit, and
          a picture stored through one is served by the other;
  kill    clients write plans to one instance until it is killed with SIGKILL: every
          acknowledged plan is listed by the other instance (or the restarted one);
  load    8 clients create 200 plans each at once (spread over the instances): every creation is
          acknowledged and every plan comes back in the list.

Usage: service/tests/instances_run.py path/to/vodozor-server [DATABASE]
DATABASE is a postgresql:// URL; without it, a SQLite file of the run. Every instance has a data
folder of its own and the code key from an environment variable named in its settings. On SQLite
the kill and load parts run one instance.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

LOGIN_LIMIT = 3
CODE_ATTEMPTS = 5
CLIENTS = 8
PLANS_PER_CLIENT = 200
KILL_AFTER_ACKS = 60

# Limits raised so the runs below only meet the one limit under test.
COMMON_FLAGS = ["--password-cost", "min", "--limit", "signups=1000",
                "--limit", "login-address=100000", "--limit", "code-checks=100000",
                "--limit", "code-checks-account=100000", "--limit", "wrong-codes-per-day=100000",
                "--limit", "resends=1000", "--limit", "code-emails=100000",
                "--limit", f"login-account={LOGIN_LIMIT}", "--cap", "plans=100000"]


class Instance:
    def __init__(self, run, name, data_dir):
        self.run = run
        self.name = name
        self.data_dir = data_dir
        self.proc = None
        self.port = None
        self.log_path = os.path.join(run.work, f"{name}.log")

    def start(self):
        self.launch()
        self.wait()

    def launch(self):
        # Each instance has a data folder of its own: the database and the code key (a secret
        # named in the settings) are all they share.
        args = [self.run.server, "--listen", "127.0.0.1:0", "--data-dir", self.data_dir,
                "--database", self.run.database, "--code-key-env", "VODOZOR_INSTANCES_CODE_KEY"]
        log = open(self.log_path, "a")
        log.write(f"--- start {' '.join(args + COMMON_FLAGS)}\n")
        log.flush()
        # The database is the one named here, not one the caller's environment names.
        env = {k: v for k, v in os.environ.items() if k != "VODOZOR_DATABASE"}
        env["VODOZOR_INSTANCES_CODE_KEY"] = self.run.code_key
        self.proc = subprocess.Popen(args + COMMON_FLAGS, stdout=subprocess.DEVNULL, stderr=log,
                                     env=env)
        log.close()
        self.port = None

    def wait(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.proc.poll() is None:
            with open(self.log_path) as text:
                found = re.findall(r"listening on http://127\.0\.0\.1:(\d+)", text.read())
            if len(found) == self.starts():
                self.port = int(found[-1])
                return
            time.sleep(0.05)
        raise SystemExit(f"instance {self.name} did not start:\n" + open(self.log_path).read())

    def starts(self):
        with open(self.log_path) as text:
            return text.read().count("--- start ")

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.run.fail(f"instance {self.name} did not stop within 10 s of SIGTERM")
                self.proc.kill()
                self.proc.wait()

    def newest_code(self, email):
        """The code of the newest message to `email` in this instance's outbox."""
        outbox = os.path.join(self.data_dir, "outbox")
        for name in sorted(os.listdir(outbox), reverse=True):
            if not name.endswith(".eml"):
                continue
            with open(os.path.join(outbox, name), encoding="utf-8") as mail:
                text = mail.read().replace("\r", "")
            if re.search(rf"^To: {re.escape(email)}$", text, re.M):
                return re.search(r"^(\d{6})$", text, re.M).group(1)
        raise AssertionError(f"no message to {email} in {outbox}")


class Client:
    """One kept-alive connection to an instance."""

    def __init__(self, instance, token=None):
        self.connection = http.client.HTTPConnection("127.0.0.1", instance.port, timeout=30)
        self.token = token

    def call(self, method, path, body=None, content_type="application/json"):
        headers = {"Host": "127.0.0.1"}
        if self.token:
            headers["Authorization"] = f"Bearer {self.token}"
        if body is not None:
            if content_type == "application/json":
                body = json.dumps(body).encode()
            headers["Content-Type"] = content_type
        try:
            self.connection.request(method, path, body, headers)
            reply = self.connection.getresponse()
            content = reply.read()
        except (OSError, http.client.HTTPException):
            self.connection.close()
            return 0, None
        try:
            return reply.status, json.loads(content) if content else None
        except ValueError:
            return reply.status, None

    def close(self):
        self.connection.close()


class Run:
    def __init__(self, server, database):
        self.server = server
        self.work = tempfile.mkdtemp(prefix="vodozor-instances-")
        self.database = database or "sqlite:" + os.path.join(self.work, "vodozor.db")
        self.code_key = os.urandom(32).hex()
        self.failures = []
        self.instances = []
        self.accounts = 0

    def fail(self, message):
        self.failures.append(message)

    def check(self, what, got, expected):
        if got != expected:
            self.fail(f"{what}: got {got}, expected {expected}")

    def instances_together(self, *folders):
        """Starts one instance per data folder, all at once."""
        started = [Instance(self, chr(ord("A") + len(self.instances) + i), folder)
                   for i, folder in enumerate(folders)]
        self.instances += started
        for instance in started:
            instance.launch()
        for instance in started:
            instance.wait()
        return started

    def account(self, instance):
        """Signs a new diver up and verifies the address; returns the e-mail and a token."""
        self.accounts += 1
        # Unique per run: a PostgreSQL database may already hold the accounts of an earlier run.
        email = f"diver{self.accounts}-{os.getpid()}-{int(time.time())}@example.org"
        boundary = "instances0boundary"
        body = "".join(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n"
                       f"{value}\r\n" for name, value in
                       (("email", email), ("name", "Diver"), ("password", "right password 1")))
        body += f"--{boundary}--\r\n"
        client = Client(instance)
        status, _ = client.call("POST", "/api/auth/signup", body.encode(),
                                f"multipart/form-data; boundary={boundary}")
        if status != 201:
            raise SystemExit(f"sign-up on {instance.name}: status {status}")
        status, reply = client.call("POST", "/api/auth/verify-email",
                                    {"email": email, "code": instance.newest_code(email)})
        client.close()
        if status != 200:
            raise SystemExit(f"verification on {instance.name}: status {status}")
        return email, reply["token"]

    def listed_names(self, instance, token):
        client = Client(instance, token)
        status, plans = client.call("GET", "/api/dive-plans")
        client.close()
        if status != 200:
            self.fail(f"plan list from {instance.name}: status {status}")
            return []
        return [plan["name"] for plan in plans]

    def stop(self):
        for instance in self.instances:
            instance.stop()
        if self.failures:
            for instance in self.instances:
                print(f"--- log of instance {instance.name}:")
                print(open(instance.log_path).read()[-4000:])
        shutil.rmtree(self.work, ignore_errors=True)


def shared(run, a, b):
    """Limits and codes hold across two instances."""
    email, _ = run.account(a)
    one, two = Client(a), Client(b)
    # Wrong passwords alternate between the instances: the limit counts them all.
    attempts = 0
    status = 401
    while status == 401 and attempts < 2 * LOGIN_LIMIT + 1:
        attempts += 1
        status, _ = (one, two)[attempts % 2].call(
            "POST", "/api/auth/login", {"email": email, "password": f"wrong {attempts}"})
    run.check("wrong passwords spread over two instances, the attempt refused first",
              (attempts, status), (LOGIN_LIMIT + 1, 429))
    for name, client in (("A", one), ("B", two)):
        status, _ = client.call("POST", "/api/auth/login",
                                {"email": email, "password": "right password 1"})
        run.check(f"the right password on {name} after the limit", status, 429)

    # A reset code asked on A and used on B is refused on A.
    run.check("reset code asked on A", one.call("POST", "/api/auth/forgot-password",
                                                {"email": email})[0], 200)
    code = a.newest_code(email)
    reset = {"email": email, "code": code, "new_password": "second password 2"}
    run.check("reset code used on B", two.call("POST", "/api/auth/reset-password", reset)[0], 200)
    reset["new_password"] = "third password 3"
    run.check("the used reset code again on A",
              one.call("POST", "/api/auth/reset-password", reset), (400,
                                                                    {"detail": "invalid_verification_token"}))

    # Wrong codes sent to both instances use up one code's tries.
    run.check("reset code asked on B", two.call("POST", "/api/auth/forgot-password",
                                                {"email": email})[0], 200)
    code = b.newest_code(email)
    wrong = f"{(int(code) + 1) % 1000000:06d}"
    for attempt in range(CODE_ATTEMPTS):
        status, _ = (one, two)[attempt % 2].call("POST", "/api/auth/reset-password", {
            "email": email, "code": wrong, "new_password": "fourth password 4"})
        run.check(f"wrong code {attempt + 1}", status, 400)
    status, _ = one.call("POST", "/api/auth/reset-password",
                         {"email": email, "code": code, "new_password": "fourth password 4"})
    run.check(f"the right code after {CODE_ATTEMPTS} wrong ones spread over two instances",
              status, 400)
    # A picture stored through A is served by B, though they share no folder.
    _, token = run.account(a)
    boundary = "instances1boundary"
    body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.png\""
            f"\r\nContent-Type: image/png\r\n\r\n").encode() + tiny_png() + f"\r\n--{boundary}--\r\n".encode()
    status, me = Client(a, token).call("PUT", "/api/auth/profile/avatar", body,
                                       f"multipart/form-data; boundary={boundary}")
    run.check("a picture stored through A", status, 200)
    if status == 200:
        path = me["avatar"]["small"].split("127.0.0.1", 1)[-1].split("/", 1)[-1]
        run.check("the picture served by B", Client(b).call("GET", "/" + path)[0], 200)
    one.close()
    two.close()
    print(f"instances run ({run.label}): shared login limit, single-use code, code tries and "
          "pictures hold across two instances with data folders of their own")


def tiny_png():
    """A 16 x 16 grey PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = zlib.compress((b"\0" + b"\x80" * 48) * 16)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", rows) + chunk(b"IEND", b""))


def kill(run, target, reader):
    """SIGKILL of `target` while clients write to it; `reader` and the restarted `target` list
    every acknowledged plan afterwards."""
    _, token = run.account(target)
    acked = []
    lock = threading.Lock()

    def writer(n):
        client = Client(target, token)
        i = 0
        while True:
            i += 1
            name = f"k{n}-{i}"
            status, _ = client.call("POST", "/api/dive-plans",
                                    {"name": name, "max_depth": 30, "bottom_time": 20,
                                     "segments": [1, 2, 3]})
            if status != 201:
                break
            with lock:
                acked.append(name)
        client.close()

    threads = [threading.Thread(target=writer, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    deadline = time.monotonic() + 20
    while len(acked) < KILL_AFTER_ACKS and time.monotonic() < deadline:
        time.sleep(0.01)
    target.kill()
    for thread in threads:
        thread.join()
    if not acked:
        run.fail("no write was acknowledged before the kill")
    # The other instance reads at once; the killed one is started again and reads too.
    readers = [reader]
    target.start()
    if reader is not target:
        readers.append(target)
    seen = []
    for instance in readers:
        names = set(run.listed_names(instance, token))
        lost = [name for name in acked if name not in names]
        if lost:
            run.fail(f"{len(lost)} acknowledged plans missing from the list of instance "
                     f"{instance.name}, e.g. {lost[:3]}")
        seen.append(f"{len(names)} listed by {instance.name}")
    print(f"instances run ({run.label}): SIGKILL under 4 writers: {len(acked)} acknowledged, "
          + ", ".join(seen))


def load(run, instances):
    """CLIENTS clients create PLANS_PER_CLIENT plans each at once."""
    _, token = run.account(instances[0])
    statuses = {}
    created = []
    lock = threading.Lock()
    start = threading.Barrier(CLIENTS)

    def client_run(n):
        client = Client(instances[n % len(instances)], token)
        start.wait()
        for i in range(PLANS_PER_CLIENT):
            name = f"c{n}-{i}"
            status, reply = client.call("POST", "/api/dive-plans",
                                        {"name": name, "max_depth": 30, "bottom_time": 20,
                                         "segments": [1, 2, 3]})
            with lock:
                statuses[status] = statuses.get(status, 0) + 1
                if status == 201:
                    created.append((reply["id"], name))
        client.close()

    began = time.monotonic()
    threads = [threading.Thread(target=client_run, args=(n,)) for n in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    took = time.monotonic() - began
    total = CLIENTS * PLANS_PER_CLIENT
    run.check(f"replies to {total} parallel plan creations", statuses, {201: total})
    expected = sorted(name for _, name in created)
    for instance in instances:
        listed = sorted(run.listed_names(instance, token))
        if listed != expected:
            missing = set(expected) - set(listed)
            run.fail(f"instance {instance.name} lists {len(listed)} plans, {len(missing)} of "
                     f"the {len(expected)} created missing")
    if len({plan_id for plan_id, _ in created}) != len(created):
        run.fail("two creations were answered with the same id")
    print(f"instances run ({run.label}): {CLIENTS} clients x {PLANS_PER_CLIENT} plan creations "
          f"on {len(instances)} instance(s): {statuses}, all listed, {took:.1f} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("database", nargs="?")
    options = parser.parse_args()
    run = Run(options.server, options.database)
    run.label = "PostgreSQL" if options.database else "SQLite"
    folders = [os.path.join(run.work, name) for name in ("a", "b")]
    try:
        if options.database:
            # Instances as on two machines. They start together, so on a new database both meet
            # the first migration at once.
            a, b = run.instances_together(*folders)
            shared(run, a, b)
            kill(run, a, b)
            load(run, [a, b])
        else:
            a, = run.instances_together(folders[0])
            b, = run.instances_together(folders[1])
            shared(run, a, b)
            b.stop()
            kill(run, a, a)
            load(run, [a])
    finally:
        run.stop()
    for failure in run.failures:
        print(f"instances run ({run.label}): {failure}")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
