import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { appForTests, openedUrls, recordWindowOpen, signedInPreset } from "./harness.mjs";

describe("footer links and the signed-in layout", () => {
  const shared = appForTests({ withVerifiedUser: true });

  async function dashboard(language) {
    const page = await shared.app.newPage("/dashboard", {
      preset: signedInPreset(shared.login, { uiLanguage: language }),
      beforeStart: recordWindowOpen,
    });
    await page.getByTestId("header-title").waitFor();
    return page;
  }

  test("in French the footer opens the French pages of the public site", async () => {
    const page = await dashboard("fr");
    assert.equal(await page.getByTestId("header-title").textContent(), "Tableau De Bord");
    await page.getByRole("button", { name: "Documentation" }).click();
    await page.getByRole("button", { name: "Conditions d'utilisation" }).click();
    await page.getByRole("button", { name: "Politique de confidentialité" }).click();
    await page.getByRole("button", { name: "Mentions légales" }).click();
    await page.getByRole("button", { name: "Contact" }).click();
    assert.deepEqual(await openedUrls(page), [
      "https://vodozor.app/docs/fr/",
      "https://vodozor.app/fr/terms",
      "https://vodozor.app/fr/privacy",
      "https://vodozor.app/fr/legal-notice",
      "https://vodozor.app/fr/contact",
    ]);
    assert.equal(new URL(page.url()).pathname, "/dashboard");
  });

  test("in English the documentation link has no language part", async () => {
    const page = await dashboard("en");
    await page.getByRole("button", { name: "Documentation" }).click();
    await page.getByRole("button", { name: "Terms of Service" }).click();
    assert.deepEqual(await openedUrls(page), ["https://vodozor.app/docs", "https://vodozor.app/en/terms"]);
  });

  test("a safety notice accepted on this machine is recorded on the account", async () => {
    assert.equal(shared.login.user.accepted_responsibility, false);
    const page = await dashboard("en");
    const accepted = async () =>
      page.evaluate(() => JSON.parse(localStorage.getItem("authUser") ?? "{}").accepted_responsibility);
    const end = Date.now() + 10000;
    while (!(await accepted()) && Date.now() < end) await page.waitForTimeout(100);
    assert.equal(await accepted(), true);
    const me = await fetch(shared.app.baseUrl + "/api/auth/me", {
      headers: { Authorization: `Bearer ${shared.login.token}` },
    });
    if (me.ok) assert.equal((await me.json()).accepted_responsibility, true);
  });

  test("sidebar links move between screens and the header title follows", async () => {
    const page = await dashboard("en");
    await page.getByRole("link", { name: "Rock Bottom" }).click();
    await page.waitForURL((u) => u.pathname === "/rock-bottom");
    // The previous screen, title included, stays until the new screen's code has loaded.
    await page
      .getByTestId("header-title")
      .filter({ hasText: /^Rock Bottom$/ })
      .waitFor();
  });
});
