// End-to-end harness: a fresh account service serving the built interface, Debian's Chromium
// driven by playwright-core, and helpers to read the codes the service "e-mails" to its outbox.
//
//   const app = await startApp();          // server + browser, each test gets its own
//   const page = await app.newPage("/");   // opens baseUrl + path
//   const code = await app.newestOutboxCode({ to: "a@b.test" });
//   await app.close();
//
// Environment: VODOZOR_SERVER (default <repo>/build/bin/vodozor-server), VODOZOR_UI_DIST
// (default <repo>/ui/dist), VODOZOR_CHROMIUM (default /usr/bin/chromium), VODOZOR_E2E_LOG=1 to
// pass the server's standard error through.

import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const serverBinary = process.env.VODOZOR_SERVER ?? join(repoRoot, "build/bin/vodozor-server");
export const uiDist = process.env.VODOZOR_UI_DIST ?? join(repoRoot, "ui/dist");
export const chromiumPath = process.env.VODOZOR_CHROMIUM ?? "/usr/bin/chromium";

const CHROMIUM_FLAGS = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A TCP port nobody listens on right now. */
export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolvePort(port));
    });
  });
}

/** Polls fn until it returns a truthy value or the time is up. */
export async function waitFor(fn, { timeoutMs = 15000, intervalMs = 100, what = "condition" } = {}) {
  const end = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      lastError = e;
    }
    await sleep(intervalMs);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ""}`);
}

/** Starts a fresh vodozor-server on a free loopback port with an empty data folder. */
export async function startServer({ args = [] } = {}) {
  if (!existsSync(serverBinary)) throw new Error(`server not built: ${serverBinary}`);
  if (!existsSync(join(uiDist, "index.html"))) throw new Error(`interface not built: ${uiDist}`);
  const dataDir = mkdtempSync(join(tmpdir(), "vodozor-e2e-data-"));
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const child = spawn(
    serverBinary,
    ["--serve-ui", uiDist, "--listen", `127.0.0.1:${port}`, "--data-dir", dataDir, "--password-cost", "min", ...args],
    { stdio: ["ignore", "ignore", process.env.VODOZOR_E2E_LOG ? "inherit" : "pipe"] },
  );
  let stderr = "";
  child.stderr?.on("data", (d) => {
    stderr = (stderr + d).slice(-4000);
  });
  let exited = null;
  child.on("exit", (code, signal) => {
    exited = { code, signal };
  });
  try {
    await waitFor(
      async () => {
        if (exited) throw new Error(`server exited (${JSON.stringify(exited)}): ${stderr}`);
        const res = await fetch(baseUrl + "/");
        return res.ok;
      },
      { what: `server on ${baseUrl}` },
    );
  } catch (e) {
    child.kill("SIGKILL");
    rmSync(dataDir, { recursive: true, force: true });
    throw e;
  }
  return {
    baseUrl,
    dataDir,
    process: child,
    stderr: () => stderr,
    async stop() {
      if (!exited) {
        child.kill("SIGTERM");
        const end = Date.now() + 5000;
        while (!exited && Date.now() < end) await sleep(50);
        if (!exited) child.kill("SIGKILL");
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** Launches Chromium with a fresh profile; returns the persistent browser context. */
export async function launchBrowser({
  locale = "en-US",
  viewport = { width: 1280, height: 800 },
  colorScheme = "dark",
} = {}) {
  const profile = mkdtempSync(join(tmpdir(), "vodozor-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    chromiumSandbox: false,
    args: [...CHROMIUM_FLAGS, `--lang=${locale}`],
    locale,
    viewport,
    // The system's colour preference, which the interface follows until a theme is chosen.
    colorScheme,
  });
  return {
    context,
    async close() {
      await context.close().catch(() => undefined);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The outbox messages, oldest first (file names start with a time stamp and a sequence number). */
export function outboxMessages(dataDir) {
  const dir = join(dataDir, "outbox");
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((n) => n.endsWith(".eml") && !n.startsWith("."))
    .sort()
    .map((name) => {
      const text = readFileSync(join(dir, name), "utf8");
      const [head, ...rest] = text.split("\r\n\r\n");
      const headers = Object.fromEntries(
        head.split("\r\n").map((l) => {
          const i = l.indexOf(":");
          return [l.slice(0, i).trim().toLowerCase(), l.slice(i + 1).trim()];
        }),
      );
      return { name, headers, body: rest.join("\r\n\r\n") };
    });
}

/**
 * The six-digit code of the newest outbox message (optionally to one address and/or of one
 * X-Vodozor-Type), waiting for it to arrive. Pass `after` (a message count from outboxMessages)
 * to wait for a message newer than the ones already there.
 */
export async function newestOutboxCode(dataDir, { to, type, after = 0, timeoutMs = 10000 } = {}) {
  return waitFor(
    () => {
      const all = outboxMessages(dataDir).slice(after);
      const matching = all.filter(
        (m) =>
          (!to || (m.headers.to ?? "").toLowerCase().includes(to.toLowerCase())) &&
          (!type || m.headers["x-vodozor-type"] === type),
      );
      const newest = matching.at(-1);
      return newest?.body.match(/\b(\d{6})\b/)?.[1] ?? null;
    },
    { timeoutMs, what: `an outbox code${to ? ` for ${to}` : ""}` },
  );
}

/**
 * Records every window.open call of a page (the web build's way to open external links) instead
 * of opening anything. Read them with openedUrls(page).
 */
export async function recordWindowOpen(page) {
  await page.addInitScript(() => {
    window.__opened = [];
    window.open = (url) => {
      window.__opened.push(String(url));
      return null;
    };
  });
}

export async function openedUrls(page) {
  return page.evaluate(() => window.__opened ?? []);
}

/**
 * A fresh server and browser. Options: serverArgs, locale, viewport.
 * newPage(path, { preset, keepStore }) starts the interface on an emptied local store (pages of
 * one app share it) holding only the preset keys; keepStore: true leaves the store as it is.
 * It closes the app's other pages unless keepOthers is true.
 * The store is written from a static file of the same origin, where no script runs.
 */
export async function startApp({ serverArgs, locale, viewport } = {}) {
  const server = await startServer({ args: serverArgs });
  let browser;
  try {
    browser = await launchBrowser({ locale, viewport });
  } catch (e) {
    await server.stop();
    throw e;
  }
  const errors = [];
  return {
    server,
    baseUrl: server.baseUrl,
    dataDir: server.dataDir,
    context: browser.context,
    /** Uncaught page errors seen so far (tests may assert there are none). */
    pageErrors: errors,
    async newPage(path = "/", { preset = {}, keepStore = false, beforeStart, keepOthers = false } = {}) {
      // Pages left open keep running timers and compete for the CPU: close them unless asked not to.
      if (!keepOthers) for (const p of browser.context.pages()) await p.close().catch(() => undefined);
      const page = await browser.context.newPage();
      page.on("pageerror", (e) => errors.push(e.message));
      if (beforeStart) await beforeStart(page);
      if (!keepStore) {
        await page.goto(server.baseUrl + "/favicon.svg");
        await page.evaluate((values) => {
          localStorage.clear();
          for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
        }, preset);
      }
      await page.goto(server.baseUrl + path);
      return page;
    },
    newestOutboxCode: (opts) => newestOutboxCode(server.dataDir, opts),
    outboxMessages: () => outboxMessages(server.dataDir),
    async close() {
      await browser.close();
      await server.stop();
    },
  };
}

/**
 * One app for all the tests of the calling file or describe block: registers node:test hooks that
 * start it before the first test (with `defaultTimeoutMs` as the browser's default action timeout
 * when given) and close it after the last. Read the started app as `.app` of the returned holder;
 * with `withVerifiedUser`, `.login` holds a verified account's login (see createVerifiedUser).
 */
export function appForTests({ defaultTimeoutMs, withVerifiedUser = false, ...options } = {}) {
  const holder = { app: undefined, login: undefined };
  before(async () => {
    holder.app = await startApp(options);
    if (defaultTimeoutMs !== undefined) holder.app.context.setDefaultTimeout(defaultTimeoutMs);
    if (withVerifiedUser) holder.login = await createVerifiedUser(holder.app);
  });
  after(async () => {
    await holder.app?.close();
  });
  return holder;
}

/**
 * Registers and verifies an account through the service's own endpoints (reading the code from
 * the outbox); resolves to the login result { token, user, expires_at }.
 */
export async function createVerifiedUser(
  app,
  {
    email = `diver${Date.now()}@example.test`,
    name = "Test Diver",
    password = "Correct-Horse-42",
    language = "en",
  } = {},
) {
  const before = app.outboxMessages().length;
  const signup = await fetch(app.baseUrl + "/api/auth/signup", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, name, password, language }),
  });
  if (signup.status !== 201) throw new Error(`signup failed: ${signup.status} ${await signup.text()}`);
  const code = await app.newestOutboxCode({ to: email, after: before });
  const verify = await fetch(app.baseUrl + "/api/auth/verify-email", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, code }),
  });
  if (!verify.ok) throw new Error(`verification failed: ${verify.status} ${await verify.text()}`);
  return { ...(await verify.json()), email, password };
}

/** Local-store keys of a signed-in session (for newPage's preset), with the safety notice accepted. */
export function signedInPreset(login, extra = {}) {
  return {
    authToken: login.token,
    authUser: JSON.stringify(login.user),
    authTokenExpiry: login.expires_at,
    disclaimer_accepted: "true",
    ...extra,
  };
}

/** One account-service call as `login`; fails the test unless it succeeds. Answers the JSON body (null for 204). */
export async function apiAs(app, login, method, path, body) {
  const res = await fetch(app.baseUrl + "/api" + path, {
    method,
    headers: { Authorization: `Bearer ${login.token}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${method} ${path} answered ${res.status}`);
  return res.status === 204 ? null : res.json();
}
