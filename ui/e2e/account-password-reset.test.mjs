// A diver who forgot the password asks for a code, sets a new password with it and signs in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appForTests } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000 });

test("password reset with the e-mailed code, then sign-in with the new password", async () => {
  const email = "forgetful@reef.test";
  const form = new FormData();
  form.append("email", email);
  form.append("name", "Dory");
  form.append("password", "Old-Password-1");
  assert.ok((await fetch(`${shared.app.baseUrl}/api/auth/signup`, { method: "POST", body: form })).ok);
  const verification = await shared.app.newestOutboxCode({ to: email });
  const verified = await fetch(`${shared.app.baseUrl}/api/auth/verify-email`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, code: verification }),
  });
  assert.ok(verified.ok);
  const before = shared.app.outboxMessages().length;

  const page = await shared.app.newPage("/", { preset: { disclaimer_accepted: "true" } });
  await page.getByRole("button", { name: "Forgot password?" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Email").fill(email);
  await dialog.getByRole("button", { name: "Send Reset Code" }).click();
  await dialog.getByText("Reset Password").first().waitFor();

  const code = await shared.app.newestOutboxCode({ to: email, after: before });
  await dialog.getByLabel("Digit 1").click();
  await page.keyboard.type(code);
  await dialog.getByLabel("New Password").fill("New-Password-2");
  await dialog.getByLabel("Confirm Password").fill("New-Password-3");
  await dialog.getByRole("button", { name: "Reset Password" }).click();
  await dialog.getByText("Passwords do not match").waitFor();
  await dialog.getByLabel("Confirm Password").fill("New-Password-2");
  await dialog.getByRole("button", { name: "Reset Password" }).click();

  // 1.5 s after success the sign-in dialog opens.
  await page.getByRole("button", { name: "Let's Go" }).waitFor();
  await page.getByLabel("Your email").fill(email);
  await page.getByLabel("Your password", { exact: true }).fill("New-Password-2");
  await page.getByRole("button", { name: "Let's Go" }).click();
  await page.waitForURL((url) => url.pathname === "/dashboard");

  const old = await fetch(`${shared.app.baseUrl}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: "Old-Password-1", remember_me: true }),
  });
  assert.equal(old.status, 401);
});
