import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { repoRoot, startApp, waitFor } from "./harness.mjs";

const shots = join(repoRoot, "ui/test-results");

describe("welcome screen", () => {
  let app;
  before(async () => {
    app = await startApp({ viewport: { width: 800, height: 600 } });
    mkdirSync(shots, { recursive: true });
  });
  after(async () => app?.close());

  test("first start: dark theme, safety notice, then the sign-in step for good", async () => {
    const page = await app.newPage("/");
    await page.getByRole("heading", { name: "Important Safety Notice" }).waitFor();
    for (const text of [
      "Before using Vodozor, please read and understand the following:",
      "Always use a certified dive computer during your dives",
      "About the Calculations",
      "Your Responsibility",
    ]) {
      assert.ok(await page.getByText(text, { exact: true }).isVisible(), text);
    }
    assert.ok(await page.getByText('By clicking "Accept", I confirm').isVisible());
    assert.equal(await page.getByRole("button", { name: "Login" }).count(), 0);
    const stored = await page.evaluate(() => [localStorage.getItem("theme"), localStorage.getItem("uiLanguage")]);
    // Dark as the system asks; no theme is stored before the diver chooses one.
    assert.deepEqual(stored, [null, "en"]);
    assert.equal(await page.locator('meta[name="theme-color"]').getAttribute("content"), "#0f172a");
    await page.screenshot({ path: join(shots, "welcome-notice.png") });

    await page.getByRole("button", { name: "I Understand and Accept" }).click();
    await page.getByText("Professional dive planning tools at your fingertips").waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("disclaimer_accepted")), "true");

    for (let i = 0; i < 2; i++) {
      await page.reload();
      await page.getByRole("button", { name: "Login" }).waitFor();
      assert.equal(await page.getByText("Important Safety Notice").count(), 0);
    }
    await page.screenshot({ path: join(shots, "welcome-actions.png") });
  });

  test("the dialogs open from the welcome screen and Escape closes them", async () => {
    const page = await app.newPage("/", { preset: { disclaimer_accepted: "true" } });
    await page.getByRole("button", { name: "Login" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Forgot password?" }).click();
    await dialog.waitFor();
    await page.getByRole("button", { name: "Close modal" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  test("theme toggle follows through to the logo and back", async () => {
    const page = await app.newPage("/");
    const logo = page.locator('svg[aria-label="Vodozor"]').first();
    assert.equal(await logo.getAttribute("data-variant"), "light");
    await page.getByRole("button", { name: "Switch to light mode" }).click();
    assert.equal(await logo.getAttribute("data-variant"), "dark");
    assert.equal(await page.locator('meta[name="theme-color"]').getAttribute("content"), "#ffffff");
    await page.screenshot({ path: join(shots, "welcome-light.png") });
    await page.getByRole("button", { name: "Switch to dark mode" }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem("theme")), "dark");
  });

  test("the theme follows the system live until the diver chooses, and goes back to it", async () => {
    const page = await app.newPage("/");
    const logo = page.locator('svg[aria-label="Vodozor"]').first();
    const state = () =>
      page.evaluate(() => [document.documentElement.classList.contains("dark"), localStorage.getItem("theme")]);
    await page.emulateMedia({ colorScheme: "light" });
    await waitFor(async () => (await logo.getAttribute("data-variant")) === "dark", { what: "the light theme" });
    assert.deepEqual(await state(), [false, null]);
    await page.emulateMedia({ colorScheme: "dark" });
    await waitFor(async () => (await logo.getAttribute("data-variant")) === "light", { what: "the dark theme" });

    await page.getByRole("button", { name: "Switch to light mode" }).click();
    await page.emulateMedia({ colorScheme: "dark" });
    assert.deepEqual(await state(), [false, "light"]);
    await page.reload();
    await page.getByRole("button", { name: "Switch to dark mode" }).waitFor();
    assert.deepEqual(await state(), [false, "light"]);

    const followSystem = page.getByRole("button", { name: "Use the system's theme" });
    assert.equal(await followSystem.getAttribute("aria-pressed"), "false");
    await followSystem.click();
    assert.deepEqual(await state(), [true, null]);
    assert.equal(await followSystem.getAttribute("aria-pressed"), "true");
  });

  test("the language switcher changes every text and stores the choice", async () => {
    const page = await app.newPage("/");
    await page.getByRole("button", { name: "Language" }).click();
    await page.getByRole("button", { name: /Deutsch/ }).click();
    await page.getByRole("heading", { name: "Wichtiger Sicherheitshinweis" }).waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("uiLanguage")), "de");
    await page.reload();
    await page.getByRole("heading", { name: "Wichtiger Sicherheitshinweis" }).waitFor();
  });
});
