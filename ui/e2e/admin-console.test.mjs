// The administration console against a real service: an administrator made with create-admin finds
// an unverified account, activates it and reads its verification e-mail's events, deletes it (its
// e-mails go with it), reads the e-mail log; the service refuses to delete the administrator's own account; an account without
// the right that reaches an administration call is signed out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { appForTests, createVerifiedUser, serverBinary, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000 });

async function call(token, method, path, body) {
  const res = await fetch(shared.app.baseUrl + "/api" + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json().catch(() => null) };
}

/** An administrator: a verified account promoted by the server's own command. */
async function administrator() {
  const login = await createVerifiedUser(shared.app, { email: "chief@reef.test", name: "Chief" });
  const made = spawnSync(serverBinary, ["create-admin", "--data-dir", shared.app.dataDir, "--email", login.email], {
    input: login.password + "\n",
    encoding: "utf8",
  });
  assert.equal(made.status, 0, made.stderr);
  const res = await fetch(shared.app.baseUrl + "/api/auth/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: login.email, password: login.password }),
  });
  const admin = await res.json();
  assert.equal(admin.user.is_superuser, true);
  admin.user = (await call(admin.token, "POST", "/auth/accept-responsibility")).body;
  return admin;
}

test("search, activate an unverified account, read its verification e-mail, delete it", async () => {
  const admin = await administrator();
  const form = new FormData();
  form.append("email", "sleepy@reef.test");
  form.append("name", "Sleepy Diver");
  form.append("password", "Unverified-1");
  assert.ok((await fetch(`${shared.app.baseUrl}/api/auth/signup`, { method: "POST", body: form })).ok);

  const page = await shared.app.newPage("/admin/users", { preset: signedInPreset(admin, { uiLanguage: "en" }) });
  await page.getByText("User Management").waitFor();
  const requests = [];
  page.on("request", (r) => r.url().includes("/api/admin/users?") && requests.push(new URL(r.url()).search));
  await page.getByLabel("Search by email or name...").pressSequentially("sleepy", { delay: 40 });
  await page.getByText("Showing 1 of 1 user").waitFor();
  assert.deepEqual(requests, ["?page=1&search=sleepy"]);
  await page.getByText("Unverified").waitFor();

  await page.getByText("Sleepy Diver").click();
  const dialog = page.getByRole("dialog", { name: "User Details" });
  await dialog.getByRole("button", { name: "Activate", exact: true }).click();
  await page.getByText("Account activated").waitFor();
  await dialog.getByText("Activate Account").waitFor({ state: "detached" });
  await dialog.getByText("Verified", { exact: true }).waitFor();

  await dialog.getByRole("button", { name: /Verification/ }).click();
  const email = page.getByRole("dialog", { name: "Email Details" });
  await email.getByText("sleepy@reef.test").waitFor();
  await email.getByText(/Event Timeline \(\d+\)/).waitFor();
  assert.ok((await email.getByTestId("email-events").innerText()).includes("processed"));
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "User Details" }).waitFor();

  await dialog.getByRole("button", { name: "Delete", exact: true }).click();
  const confirm = page.getByRole("dialog", { name: "Delete User Account?" });
  await confirm.getByLabel("Type DELETE to confirm").fill("DELETE");
  await confirm.getByRole("button", { name: "Delete", exact: true }).click();
  await page.getByText("User deleted successfully").waitFor();
  await dialog.waitFor({ state: "detached" });
  const after = await call(admin.token, "GET", "/admin/users?page=1&search=sleepy");
  assert.equal(after.body.total, 0);

  // The administrator's own account offers no deletion, and the service refuses it anyway.
  await page.getByLabel("Search by email or name...").fill("chief");
  await page.getByText("Showing 1 of 1 user").waitFor();
  await page.getByTestId(`admin-user-${admin.user.id}`).click();
  await page.getByRole("dialog", { name: "User Details" }).getByText("Superuser").waitFor();
  assert.equal(await page.getByText("Delete User", { exact: true }).count(), 0);
  await page.keyboard.press("Escape");

  await page.getByRole("button", { name: "User menu" }).click();
  await page.getByRole("menuitem", { name: "Email Logs" }).click();
  await page.getByText("View sent emails and their status").waitFor();
  await page.getByLabel("Email Type").selectOption("verification");
  const row = page.getByRole("button", { name: /Chief \(chief@reef\.test\)/ }).first();
  await row.click();
  const logDialog = page.getByRole("dialog", { name: "Email Details" });
  await logDialog.getByText("Event Timeline").waitFor();
  await logDialog.getByText("Associated User").waitFor();
  assert.deepEqual(shared.app.pageErrors, []);

  const refused = await call(admin.token, "DELETE", `/admin/users/${admin.user.id}`);
  assert.deepEqual([refused.status, refused.body?.detail], [409, "protected_account"]);
});

test("an account without the right that reaches an administration call is signed out", async () => {
  const login = await createVerifiedUser(shared.app, { email: "plain@reef.test" });
  login.user = (await call(login.token, "POST", "/auth/accept-responsibility")).body;
  // A stored record that still claims the right (revoked since) lets the window try.
  const page = await shared.app.newPage("/admin/users", {
    preset: signedInPreset({ ...login, user: { ...login.user, is_superuser: true } }, { uiLanguage: "en" }),
  });
  await page.waitForURL((url) => url.pathname === "/");
  await waitFor(() => page.evaluate(() => localStorage.getItem("authToken") === null), { what: "signed out" });
});
