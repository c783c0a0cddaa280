// A diver's own settings: the diver profile seeds the planner and switches the calculators' units at
// once; the e-mail address changes with the current password and the code sent to it; a password
// change signs out and the new password signs in; sign out everywhere ends every session; a deleted
// account (current password asked) is gone.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appForTests, createVerifiedUser, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000 });

async function api(login, method, path, body) {
  const res = await fetch(shared.app.baseUrl + "/api" + path, {
    method,
    headers: { Authorization: `Bearer ${login.token}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json().catch(() => null) };
}

async function signedIn(login, path) {
  login.user = (await api(login, "POST", "/auth/accept-responsibility")).body;
  return shared.app.newPage(path, { preset: signedInPreset(login, { uiLanguage: "en" }) });
}

test("diver profile: bounded fields, the unsaved-changes guard, then the planner and calculators follow", async () => {
  const login = await createVerifiedUser(shared.app, { email: "profile@reef.test" });
  await api(login, "PUT", "/auth/profile/diver", { gf_low: 30 });
  const page = await signedIn(login, "/diver-profile");
  const gfLow = page.getByLabel("GF Low (%)");
  await gfLow.fill("45");
  const ppo2 = page.getByLabel("Active PPO₂ (bar)");
  await ppo2.fill("2,5");
  await ppo2.blur();
  assert.equal(await ppo2.inputValue(), "2.0");
  await page.getByRole("switch", { name: "Switch deco gas at first stop" }).click();
  assert.equal(
    await page.getByRole("switch", { name: "Switch deco gas at MOD" }).getAttribute("aria-checked"),
    "false",
  );

  // An in-app link waits for an answer while changes are unsaved.
  await page.getByRole("link", { name: "Dive Planner" }).click();
  const guard = page.getByRole("dialog", { name: "Unsaved Changes" });
  await guard.getByRole("button", { name: "Stay and Save" }).click();
  assert.equal(new URL(page.url()).pathname, "/diver-profile");

  await page.getByRole("button", { name: "Imperial" }).click();
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByText("Diver profile updated successfully").waitFor();
  const stored = (await api(login, "GET", "/auth/profile/diver")).body;
  assert.equal(stored.gf_low, 45);
  assert.equal(stored.active_ppo2, 2);
  assert.equal(stored.measurement_system, "imperial");
  assert.deepEqual([stored.switch_deco_gas_on_mod, stored.switch_deco_gas_at_first_stop], [false, true]);

  // Saved: links go straight on, and the calculators show feet without a reload.
  await page.getByRole("link", { name: "MOD / EAD / END" }).click();
  await page.getByTestId("mod-panel").waitFor();
  assert.equal((await page.getByTestId("bestMix-depth-unit").textContent()).trim(), "ft");

  await page.getByRole("link", { name: "Dive Planner" }).click();
  await page.getByTestId("dive-planner").waitFor();
  await page.getByRole("button", { name: /Plan Settings/ }).click();
  await waitFor(async () => (await page.getByLabel("GF Low", { exact: true }).inputValue()) === "45", {
    what: "GF Low seeded from the profile",
  });
  assert.deepEqual(shared.app.pageErrors, []);
});

test("e-mail change with the code from the outbox, password change and sign-in, then deletion", async () => {
  const login = await createVerifiedUser(shared.app, { email: "old@reef.test", password: "First-Pass-1" });
  const page = await signedIn(login, "/settings");
  const before = shared.app.outboxMessages().length;
  const emailCard = page.getByRole("region", { name: "Email Settings" });
  await emailCard.getByLabel("New Email Address").fill("new@reef.test");
  // A wrong current password is named as such, never as a failed sign-in.
  await emailCard.getByLabel("Current Password").fill("Not-The-Pass");
  await emailCard.getByRole("button", { name: "Request Email Change" }).click();
  await emailCard.getByText("The current password is wrong").waitFor();
  assert.equal(shared.app.outboxMessages().length, before);
  await emailCard.getByLabel("Current Password").fill("First-Pass-1");
  await emailCard.getByRole("button", { name: "Request Email Change" }).click();
  await page.getByText("We've sent a verification code to").waitFor();
  const code = await shared.app.newestOutboxCode({ to: "new@reef.test", after: before });
  await page.getByLabel("Digit 1").click();
  await page.keyboard.type(code);
  await page.getByRole("button", { name: "Confirm Email Change" }).click();
  await page.getByText("Email updated successfully").waitFor();
  assert.equal(await page.getByLabel("Current Email").inputValue(), "new@reef.test");

  const passwordCard = page.getByRole("region", { name: "Change Password" });
  await passwordCard.getByLabel("Current Password").fill("First-Pass-1");
  await page.getByLabel("New Password", { exact: true }).fill("Second-Pass-2");
  await page.getByLabel("Confirm New Password").fill("Second-Pass-2");
  await page.getByRole("button", { name: "Update Password" }).click();
  await page.getByText("Password updated successfully. Please sign in again.").waitFor();
  await page.waitForURL((url) => url.pathname === "/");

  await page.getByRole("button", { name: "Login" }).first().click();
  await page.getByLabel("Your email").fill("new@reef.test");
  await page.getByLabel("Your password", { exact: true }).fill("Second-Pass-2");
  await page.getByRole("button", { name: "Let's Go" }).click();
  await page.waitForURL((url) => url.pathname === "/dashboard");

  await page.getByRole("button", { name: "User menu" }).click();
  await page.getByRole("menuitem", { name: "Account" }).click();
  // A planner draft kept on this machine for the account goes with it.
  const draftKey = `plannerDraft.${login.user.id}`;
  await page.evaluate((key) => localStorage.setItem(key, "{}"), draftKey);
  await page.getByRole("button", { name: "Delete My Account" }).click();
  const dialog = page.getByRole("dialog", { name: "Delete Account?" });
  const confirm = dialog.getByRole("button", { name: "Delete My Account" });
  await dialog.getByLabel("Type DELETE to confirm").fill("delete");
  assert.equal(await confirm.isDisabled(), true);
  await dialog.getByLabel("Type DELETE to confirm").fill("DELETE");
  assert.equal(await confirm.isDisabled(), true, "no deletion without the current password");
  await dialog.getByLabel("Current Password").fill("First-Pass-1");
  await confirm.click();
  await page.getByText("The current password is wrong").waitFor();
  await dialog.getByLabel("Current Password").fill("Second-Pass-2");
  await confirm.click();
  await page.getByText("Account Deleted").waitFor();
  await page.waitForURL((url) => url.pathname === "/");
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), draftKey), null);
  const gone = await fetch(shared.app.baseUrl + "/api/auth/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "new@reef.test", password: "Second-Pass-2" }),
  });
  assert.equal(gone.status, 401);
  assert.deepEqual(shared.app.pageErrors, []);
});

test("sign out everywhere ends this session and every other one", async () => {
  const login = await createVerifiedUser(shared.app, { email: "everywhere@reef.test" });
  const other = await fetch(shared.app.baseUrl + "/api/auth/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: login.email, password: login.password }),
  }).then((res) => res.json());
  const page = await signedIn(login, "/settings");
  await page.getByRole("region", { name: "Sessions" }).getByRole("button", { name: "Sign out everywhere" }).click();
  await page.getByText("Signed out everywhere").waitFor();
  await page.waitForURL((url) => url.pathname === "/");
  for (const token of [login.token, other.token]) {
    assert.equal((await api({ token }, "GET", "/auth/me")).status, 401);
  }
  assert.deepEqual(shared.app.pageErrors, []);
});

test("shared links: listed with their names, one revoked after a confirmation stops working", async () => {
  const login = await createVerifiedUser(shared.app, { email: "sharer@reef.test" });
  const wreck = (await api(login, "POST", "/shared-plans", { name: "Wreck of the Thistle" })).body.share_token;
  const reef = (await api(login, "POST", "/shared-plans", { name: "House reef" })).body.share_token;
  const page = await signedIn(login, "/settings");
  const card = page.getByRole("region", { name: "Shared links" });
  await card.getByText("Wreck of the Thistle").waitFor();
  await card.getByText("House reef").waitFor();

  // Cancelling keeps the link; confirming revokes it.
  await card.getByRole("button", { name: "Revoke the link to Wreck of the Thistle" }).click();
  const dialog = page.getByRole("dialog", { name: "Revoke this link?" });
  await dialog.getByText("“Wreck of the Thistle”").waitFor();
  await dialog.getByRole("button", { name: "Cancel" }).click();
  assert.equal((await fetch(`${shared.app.baseUrl}/api/shared-plans/${wreck}`)).status, 200);
  await card.getByRole("button", { name: "Revoke the link to Wreck of the Thistle" }).click();
  await dialog.getByRole("button", { name: "Revoke" }).click();
  await page.getByText("Link revoked").waitFor();
  await card.getByText("Wreck of the Thistle").waitFor({ state: "detached" });
  assert.equal((await fetch(`${shared.app.baseUrl}/api/shared-plans/${wreck}`)).status, 404);
  assert.equal((await fetch(`${shared.app.baseUrl}/api/shared-plans/${reef}`)).status, 200);
  assert.deepEqual(shared.app.pageErrors, []);
});
