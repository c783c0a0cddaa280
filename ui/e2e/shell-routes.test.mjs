import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { appForTests, signedInPreset } from "./harness.mjs";

describe("locations and the sign-in guard", () => {
  const shared = appForTests({ withVerifiedUser: true });

  const pathOf = (page) => new URL(page.url()).pathname;

  test("an unknown first segment is replaced by /404", async () => {
    const page = await shared.app.newPage("/no-such-screen");
    await page.getByText("You've dived too deep!").waitFor();
    assert.equal(pathOf(page), "/404");
    await page.getByRole("button", { name: "Back to the surface" }).click();
    await page.getByText("Important Safety Notice").waitFor();
    assert.equal(pathOf(page), "/");
  });

  test("a language-prefixed path is unknown too", async () => {
    const page = await shared.app.newPage("/en/dashboard", { preset: signedInPreset(shared.login) });
    await page.getByText("You've dived too deep!").waitFor();
    assert.equal(pathOf(page), "/404");
  });

  test("a guarded path while signed out goes to the welcome screen", async () => {
    const page = await shared.app.newPage("/dive-planner");
    await page.getByText("Important Safety Notice").waitFor();
    assert.equal(pathOf(page), "/");
  });

  test("a guarded path with a stored session shows its screen inside the layout", async () => {
    const page = await shared.app.newPage("/dive-planner", { preset: signedInPreset(shared.login) });
    await page.getByTestId("header-title").getByText("Dive Planner").waitFor();
    assert.equal(pathOf(page), "/dive-planner");
    assert.ok(await page.getByRole("navigation").isVisible());
  });

  test("an administration path for a non-administrator is not found inside the layout", async () => {
    const page = await shared.app.newPage("/admin/users", { preset: signedInPreset(shared.login) });
    await page.getByTestId("not-found").waitFor();
    assert.equal(await page.getByTestId("header-title").textContent(), "Users");
    assert.equal(pathOf(page), "/admin/users");
  });

  test("with a stored session / leads to the dashboard, and the start-up purge keeps only known keys", async () => {
    const page = await shared.app.newPage("/", {
      preset: signedInPreset(shared.login, { legacyKey: "x", theme: "light" }),
    });
    await page.waitForURL((u) => u.pathname === "/dashboard");
    await page.getByTestId("header-title").getByText("Dashboard").waitFor();
    const keys = await page.evaluate(() => Object.keys(localStorage).sort());
    assert.deepEqual(keys, ["authToken", "authTokenExpiry", "authUser", "disclaimer_accepted", "theme", "uiLanguage"]);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
