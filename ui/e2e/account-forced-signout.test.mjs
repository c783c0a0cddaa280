// Sessions the service no longer accepts: the window returns to the welcome screen by itself,
// without a logout request, and the stored session (local keys and backup cookie) is gone.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appForTests, signedInPreset } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000 });

/** Creates and verifies an account through the service; returns its login result. */
async function verifiedAccount(email) {
  const form = new FormData();
  form.append("email", email);
  form.append("name", "Reef Walker");
  form.append("password", "Deep-Blue-42");
  const signUp = await fetch(`${shared.app.baseUrl}/api/auth/signup`, { method: "POST", body: form });
  assert.ok(signUp.ok, `sign-up answered ${signUp.status}`);
  const code = await shared.app.newestOutboxCode({ to: email });
  const verify = await fetch(`${shared.app.baseUrl}/api/auth/verify-email`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, code }),
  });
  assert.ok(verify.ok, `verification answered ${verify.status}`);
  return verify.json();
}

test("a session ended on the service mid-run sends the window to the welcome screen without a logout call", async () => {
  const login = await verifiedAccount("walker@reef.test");
  // Accepted beforehand, so that the only account call left after start is the one this test makes.
  const accepted = await fetch(`${shared.app.baseUrl}/api/auth/accept-responsibility`, {
    method: "POST",
    headers: { Authorization: `Bearer ${login.token}` },
  });
  login.user = await accepted.json();
  const profileRead = shared.app.context.waitForEvent("response", (r) => r.url().endsWith("/api/auth/profile/diver"));
  const page = await shared.app.newPage("/", { preset: signedInPreset(login) });
  await page.waitForURL((url) => url.pathname === "/dashboard");
  await profileRead;
  // The dashboard's cards load their own lists: let every start-up call finish first.
  await page.waitForLoadState("networkidle");

  const requests = [];
  page.on("request", (r) => requests.push(`${r.method()} ${new URL(r.url()).pathname}`));
  const out = await fetch(`${shared.app.baseUrl}/api/auth/logout`, {
    method: "POST",
    headers: { Authorization: `Bearer ${login.token}` },
  });
  assert.ok(out.ok);

  // Any account call now gets 401: changing the language is one.
  await page.getByRole("button", { name: "Language" }).first().click();
  await page.getByRole("button", { name: "Français" }).click();
  await page.waitForURL((url) => url.pathname === "/");
  assert.ok(requests.includes("PUT /api/auth/profile/language"), requests.join(", "));
  assert.ok(!requests.includes("POST /api/auth/logout"), "no logout request after a refused token");
  const stored = await page.evaluate(() => [
    localStorage.getItem("authToken"),
    localStorage.getItem("authUser"),
    document.cookie,
  ]);
  assert.deepEqual(stored, [null, null, ""]);
});

test("a tampered stored token is signed out at start, without a logout call", async () => {
  const login = await verifiedAccount("diver2@reef.test");
  const page = await shared.app.newPage("/", { preset: { ...signedInPreset(login), authToken: "tampered" } });
  const requests = [];
  page.on("request", (r) => requests.push(`${r.method()} ${new URL(r.url()).pathname}`));
  await page.waitForFunction(
    () => localStorage.getItem("authToken") === null && localStorage.getItem("authUser") === null,
  );
  await page.waitForURL((url) => url.pathname === "/");
  await page.getByRole("button", { name: "Login" }).waitFor();
  assert.ok(!requests.includes("POST /api/auth/logout"));
  await page.goto(`${shared.app.baseUrl}/dive-planner`);
  await page.waitForURL((url) => url.pathname === "/");
});

test("the backup cookie restores a session after the local store is wiped", async () => {
  const email = "diver3@reef.test";
  await verifiedAccount(email);
  const page = await shared.app.newPage("/", { preset: { disclaimer_accepted: "true" } });
  await page.getByRole("button", { name: "Login" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Your email").fill(email);
  await dialog.getByLabel("Your password", { exact: true }).fill("Deep-Blue-42");
  await dialog.getByRole("button", { name: "Let's Go" }).click();
  await page.waitForURL((url) => url.pathname === "/dashboard");
  const token = await page.evaluate(() => localStorage.getItem("authToken"));
  await page.evaluate(() => localStorage.clear());
  await page.goto(`${shared.app.baseUrl}/`);
  await page.waitForURL((url) => url.pathname === "/dashboard");
  assert.equal(await page.evaluate(() => localStorage.getItem("authToken")), token);
});
