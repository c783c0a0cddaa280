// A newcomer's first visit end to end: safety notice, five-step sign-up with the code read from the
// service's outbox, dashboard, language and theme switch, sign-out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appForTests, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000 });

test("newcomer signs up, verifies, lands on the dashboard, changes language and theme, signs out", async () => {
  const page = await shared.app.newPage("/");
  const email = "nemo@reef.test";
  const requests = [];
  page.on("request", (r) => requests.push(`${r.method()} ${new URL(r.url()).pathname}`));

  await page.getByRole("button", { name: "I Understand and Accept" }).click();
  await page.getByRole("button", { name: "Sign Up" }).click();

  // A picture, framed in the crop dialog, travels with the sign-up.
  const png = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 640;
    canvas.height = 400;
    const context = canvas.getContext("2d");
    context.fillStyle = "#0891b2";
    context.fillRect(0, 0, 640, 400);
    return canvas.toDataURL("image/png").split(",")[1];
  });
  await page
    .getByTestId("avatar-file")
    .setInputFiles({ name: "me.png", mimeType: "image/png", buffer: Buffer.from(png, "base64") });
  await page.getByRole("button", { name: "Save Crop" }).click();
  await page.getByRole("button", { name: "Change Photo" }).waitFor();

  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("What should we call you?").fill("Nemo");
  await dialog.getByRole("button", { name: "Next" }).click();
  await dialog.getByLabel("Your email address").fill(email);
  await dialog.getByLabel("Your email address").press("Enter");
  await dialog.getByLabel("Create a password", { exact: true }).fill("Deep-Blue-42");
  await dialog.getByLabel("Create a password", { exact: true }).press("Enter");
  await dialog.getByLabel("Confirm your password", { exact: true }).fill("Deep-Blue-42");
  await dialog.getByRole("button", { name: "Next" }).click();

  await dialog.getByRole("button", { name: "Imperial" }).click();
  await dialog.getByLabel("GF High").fill("80");
  await dialog.getByRole("button", { name: "Create My Account" }).click();
  await dialog.getByText("Check Your Email").waitFor();

  const code = await shared.app.newestOutboxCode({ to: email });
  await dialog.getByLabel("Digit 1").click();
  await page.keyboard.type(code);
  await dialog.getByRole("button", { name: "Verify Email" }).click();

  await page.waitForURL((url) => url.pathname === "/dashboard");
  const token = await page.evaluate(() => localStorage.getItem("authToken"));
  assert.ok(token, "session token stored");

  // The values chosen in step 4 were stored on the account after verification, and nothing else.
  const profile = await waitFor(
    async () => {
      const res = await fetch(`${shared.app.baseUrl}/api/auth/profile/diver`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      const body = await res.json();
      return body.measurement_system === "imperial" ? body : null;
    },
    { what: "the diver profile update" },
  );
  assert.equal(profile.gf_high, 80);
  assert.equal(requests.filter((r) => r === "PUT /api/auth/profile/diver").length, 1);
  const me = await (
    await fetch(`${shared.app.baseUrl}/api/auth/me`, { headers: { Authorization: `Bearer ${token}` } })
  ).json();
  assert.equal(me.name, "Nemo");
  assert.ok(me.avatar?.small, "the framed picture was stored");

  // Language: the interface switches and the account is told.
  await page.getByRole("button", { name: "Language" }).first().click();
  await page.getByRole("button", { name: "Deutsch" }).click();
  await page.getByRole("button", { name: "Zum hellen Modus wechseln" }).first().waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem("uiLanguage")), "de");
  await waitFor(() => requests.includes("PUT /api/auth/profile/language"), { what: "the language update" });

  // Theme: dark by default, light after one press.
  await page.getByRole("button", { name: "Zum hellen Modus wechseln" }).first().click();
  await page.getByRole("button", { name: "Zum dunklen Modus wechseln" }).first().waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem("theme")), "light");
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);

  // Sign out through the user menu: the service is told, the window returns to the welcome screen.
  await page.getByRole("button", { name: "Benutzermenü" }).first().click();
  await page.getByRole("menuitem", { name: "Abmelden" }).click();
  await page.waitForURL((url) => url.pathname === "/");
  await page.getByRole("button", { name: "Anmelden" }).waitFor();
  assert.ok(requests.includes("POST /api/auth/logout"));
  const stored = await page.evaluate(() => [
    localStorage.getItem("authToken"),
    localStorage.getItem("authUser"),
    document.cookie,
  ]);
  assert.deepEqual(stored, [null, null, ""]);
  const after = await fetch(`${shared.app.baseUrl}/api/auth/me`, { headers: { Authorization: `Bearer ${token}` } });
  assert.equal(after.status, 401, "the old token no longer works");
  assert.deepEqual(shared.app.pageErrors, []);
});
