import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { appForTests, signedInPreset } from "./harness.mjs";

// The tool screens as a diver uses them: figures typed into the real window and read back exactly
// as the tools' reference cases give them, first for a metric account, then for an imperial one.

const shared = appForTests({ withVerifiedUser: true, defaultTimeoutMs: 20_000 });

async function setMeasurementSystem(system) {
  const res = await fetch(shared.app.baseUrl + "/api/auth/profile/diver", {
    method: "PUT",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${shared.login.token}` },
    body: JSON.stringify({ measurement_system: system }),
  });
  assert.equal(res.ok, true, `profile update: ${res.status}`);
}

/** Opens a tool screen signed in and waits until it is drawn. */
async function open(path, readyTestId) {
  const page = await shared.app.newPage(path, { preset: signedInPreset(shared.login, { uiLanguage: "en" }) });
  await page.getByTestId(readyTestId).waitFor();
  return page;
}

const text = async (page, testId) => (await page.getByTestId(testId).textContent()).trim();

/** Waits until the element shows `value`: the account's units arrive with its profile, after the screen. */
async function shows(page, testId, value) {
  await page.waitForFunction(
    ([id, want]) => document.querySelector(`[data-testid="${id}"]`)?.textContent?.trim() === want,
    [testId, value],
  );
  return text(page, testId);
}

/** Types each [testId, text] pair, replacing what the field held. */
async function type(page, pairs) {
  for (const [testId, value] of pairs) await page.getByTestId(testId).fill(value);
}

describe("calculators for a metric account", () => {
  test("conversions: the last edited field wins, a lone minus changes nothing, clearing clears", async () => {
    const page = await open("/conversions", "conversion-depth");
    await type(page, [["conversion-depth-metric", "30"]]);
    assert.equal(await page.getByTestId("conversion-depth-imperial").inputValue(), "98.43");
    await type(page, [["conversion-depth-imperial", "100"]]);
    assert.equal(await page.getByTestId("conversion-depth-metric").inputValue(), "30.48");
    await type(page, [["conversion-volume-metric", "12"]]);
    assert.equal(await page.getByTestId("conversion-volume-imperial").inputValue(), "0.4238");
    await type(page, [["conversion-temperature-imperial", "0"]]);
    assert.equal(await page.getByTestId("conversion-temperature-metric").inputValue(), "-17.78");
    await type(page, [["conversion-temperature-imperial", "-"]]);
    assert.equal(await page.getByTestId("conversion-temperature-metric").inputValue(), "-17.78");
    await type(page, [["conversion-temperature-imperial", ""]]);
    assert.equal(await page.getByTestId("conversion-temperature-metric").inputValue(), "");
    // The metric field stands above the imperial one.
    const [metricBox, imperialBox] = await Promise.all(
      ["conversion-depth-metric", "conversion-depth-imperial"].map((id) => page.getByTestId(id).boundingBox()),
    );
    assert.ok(metricBox.y < imperialBox.y);
  });

  test("MOD / best mix / EAD / END: reference figures, the no-result cases and the depth unit button", async () => {
    const page = await open("/mod-calculator", "mod-panel");
    await type(page, [["mod-o2", "32"]]);
    assert.equal(await text(page, "mod-result-meters"), "33.8");
    assert.equal(await text(page, "mod-result-feet"), "110.7");
    await page.getByRole("button", { name: "Fresh Water" }).click();
    assert.equal(await text(page, "mod-result-meters"), "34.6");
    await page.getByRole("button", { name: "Salt Water" }).click();
    await type(page, [
      ["mod-o2", "100"],
      ["mod-ppo2", "0.5"],
    ]);
    assert.equal(await text(page, "mod-result-meters"), "-5.0");
    assert.equal(await text(page, "mod-result-feet"), "-16.4");
    await type(page, [["mod-o2", "101"]]);
    assert.equal(await page.getByTestId("mod-result").count(), 0);
    await type(page, [["mod-ppo2", "1.7"]]);
    await page.getByText("PPO₂ above 1.6 exceeds safe limits for most diving").waitFor();

    await type(page, [["bestMix-depth", "56"]]);
    assert.equal(await text(page, "best-mix-percent"), "21.2");
    assert.equal(await text(page, "best-mix-label"), "AIR");
    await type(page, [["bestMix-depth", "70"]]);
    assert.equal(await text(page, "best-mix-label"), "Hypoxic Mix");

    await type(page, [
      ["ead-depth", "30"],
      ["ead-o2", "32"],
    ]);
    assert.equal(await text(page, "ead-result-meters"), "24.4");
    assert.equal(await text(page, "ead-result-feet"), "80.2");
    await type(page, [["ead-o2", "20"]]);
    assert.equal(await page.getByTestId("ead-result").count(), 0);

    await type(page, [
      ["end-depth", "60"],
      ["end-o2", "18"],
    ]);
    await page.getByRole("switch", { name: "Trimix (with Helium)" }).click();
    await type(page, [["end-he", "45"]]);
    assert.equal(await text(page, "end-result-meters"), "28.5");
    await page.getByRole("switch", { name: "Consider O₂ as narcotic" }).click();
    assert.equal(await text(page, "end-result-meters"), "22.8");
    await type(page, [
      ["end-o2", "30"],
      ["end-he", "80"],
    ]);
    assert.equal(await page.getByTestId("end-result").count(), 0);

    await type(page, [
      ["ead-depth", "30"],
      ["ead-o2", "32"],
    ]);
    await page.getByTestId("ead-depth-unit").click();
    assert.equal(await page.getByTestId("ead-depth").inputValue(), "98.4");
    assert.equal(await shows(page, "ead-depth-unit", "ft"), "ft");
    assert.equal(await text(page, "ead-result-meters"), "24.4");
  });

  test("gradient factors: limits, unlimited, the O₂ floor and the linked factors", async () => {
    const page = await open("/gradient-factors", "gf-panel");
    await type(page, [
      ["gf-depth", "18"],
      ["gf-o2", "32"],
    ]);
    assert.equal(await text(page, "ndl-value"), "84");
    await page.getByRole("button", { name: /30\/70/ }).click();
    assert.equal(await text(page, "ndl-value"), "52");
    assert.equal(await text(page, "gf-settings"), "GF Settings: 30/70");
    await type(page, [
      ["gf-depth", "5"],
      ["gf-o2", "15"],
    ]);
    await page.getByRole("button", { name: /45\/85/ }).click();
    assert.equal(await page.getByTestId("gf-o2").inputValue(), "21");
    assert.equal(await text(page, "ndl-value"), "∞");
    await type(page, [["gf-depth", "0"]]);
    assert.equal(await page.getByTestId("ndl-result").count(), 0);
    await page.getByTestId("gf-low").fill("90");
    assert.equal(await text(page, "gf-settings"), "GF Settings: 90/90");
  });

  test("gas blending: nitrox and trimix steps and a refusal", async () => {
    const page = await open("/blending", "nitrox-blending");
    await type(page, [
      ["nitrox-current-pressure", "50"],
      ["nitrox-current-o2", "32"],
      ["nitrox-target-pressure", "200"],
      ["nitrox-target-o2", "32"],
    ]);
    assert.equal(await text(page, "nitrox-step-o2-add"), "+20.9 bar");
    assert.equal(await text(page, "nitrox-step-o2-reach"), "70.9 bar");
    assert.equal(await text(page, "nitrox-step-air-add"), "+129.1 bar");
    assert.equal(await text(page, "nitrox-final"), "Final mix: 200 bar @ 32% O₂");
    await type(page, [
      ["nitrox-current-pressure", "150"],
      ["nitrox-current-o2", "50"],
    ]);
    assert.equal(
      await page.getByTestId("nitrox-blending").getByTestId("blend-error-message").textContent(),
      "Cannot achieve target mix - current O₂ is too high",
    );

    await type(page, [
      ["trimix-current-pressure", "50"],
      ["trimix-current-o2", "18"],
      ["trimix-current-he", "45"],
      ["trimix-target-pressure", "200"],
      ["trimix-target-o2", "18"],
      ["trimix-target-he", "45"],
    ]);
    assert.equal(await text(page, "trimix-step-o2-add"), "+12.2 bar");
    assert.equal(await text(page, "trimix-step-o2-reach"), "62.2 bar");
    assert.equal(await text(page, "trimix-step-he-add"), "+67.5 bar");
    assert.equal(await text(page, "trimix-step-he-reach"), "129.7 bar");
    assert.equal(await text(page, "trimix-step-air-add"), "+70.3 bar");
    assert.equal(await text(page, "trimix-current-n2"), "37");
    await type(page, [["trimix-current-o2", "-5"]]);
    assert.equal(await text(page, "trimix-current-n2"), "55");
  });

  test("SAC: the rate, its band and the pressure unit button's round trip", async () => {
    const page = await open("/sac-calculator", "sac-panel");
    await type(page, [
      ["sac-volume", "12"],
      ["sac-start-pressure", "200"],
      ["sac-end-pressure", "50"],
      ["sac-depth", "20"],
      ["sac-time", "50"],
    ]);
    assert.equal(await text(page, "sac-liters"), "12.0");
    assert.equal(await text(page, "sac-band"), "Excellent - Very efficient air consumption");
    await page.getByTestId("sac-start-pressure-unit").click();
    assert.equal(await page.getByTestId("sac-start-pressure").inputValue(), "2901");
    assert.equal(await page.getByTestId("sac-end-pressure").inputValue(), "725");
    await page.getByTestId("sac-end-pressure-unit").click();
    assert.equal(await page.getByTestId("sac-start-pressure").inputValue(), "200");
    assert.equal(await page.getByTestId("sac-end-pressure").inputValue(), "50");
    await type(page, [["sac-end-pressure", "200"]]);
    assert.equal(await page.getByTestId("sac-result").count(), 0);
  });

  test("rock bottom: sharing with a stop, without the stop, and without sharing", async () => {
    const page = await open("/rock-bottom", "rock-bottom-panel");
    await type(page, [
      ["rock-bottom-depth", "30"],
      ["rock-bottom-volume", "12"],
      ["rock-bottom-sac", "20"],
      ["rock-bottom-ascent-rate", "9"],
      ["rock-bottom-stop-depth", "5"],
      ["rock-bottom-stop-duration", "3"],
    ]);
    assert.equal(await text(page, "rock-bottom-liters"), "1284");
    assert.equal(await text(page, "rock-bottom-bar"), "107");
    assert.equal(await text(page, "rock-bottom-psi"), "(1552 psi)");
    assert.equal(await text(page, "rock-bottom-ascent"), "6.3");
    await page.getByRole("switch", { name: "Include safety stop" }).click();
    assert.equal(await text(page, "rock-bottom-liters"), "834");
    await page.getByRole("switch", { name: "Share air with buddy" }).click();
    assert.equal(await page.getByTestId("rock-bottom-stress").count(), 0);
    assert.equal(await text(page, "rock-bottom-liters"), "167");
    assert.equal(await text(page, "rock-bottom-psi"), "(202 psi)");
    await type(page, [["rock-bottom-ascent-rate", ""]]);
    assert.equal(await page.getByTestId("rock-bottom-result").count(), 0);
  });

  test("successive dives: the second dive's time is suggested with its margin", async () => {
    const page = await open("/successive-dives", "dive-card-1");
    await text(page, "result-summary").then((t) => assert.equal(t, "Enter dive data to see analysis"));
    await type(page, [
      ["dive-1-depth", "18"],
      ["dive-1-time", "40"],
      ["interval-1-hours", "1"],
      ["dive-2-depth", "18"],
    ]);
    assert.equal(await page.getByTestId("dive-2-time").getAttribute("placeholder"), "23");
    assert.equal(
      await text(page, "dive-2-time-recommended"),
      "Recommended max: 23 minTheoretical: 27 min (safety margin applied)",
    );
    assert.equal(await text(page, "result-mode"), "Mode: Time Suggestion (GF High: 70%)");
    assert.equal(await text(page, "dive-1-ndl"), "NDL Available: 27 min");
    await page.getByText("Maximum time for dive 2: 23min").waitFor();
    await page.getByText("Dive 1 exceeds NDL: 40 min requested vs 27 min available").waitFor();

    // The same day with the interval left open: the interval is suggested instead.
    await type(page, [
      ["dive-1-time", "20"],
      ["interval-1-hours", ""],
      ["dive-2-time", "20"],
    ]);
    assert.equal(await page.getByTestId("interval-1-minutes").getAttribute("placeholder"), "25");
    assert.equal(await text(page, "dive-2-ndl"), "NDL Available: 24 min");
    assert.equal(await text(page, "result-feasible"), "Sequence Feasible");

    await page.getByRole("button", { name: "Add Dive" }).click();
    await page.getByTestId("dive-card-3").waitFor();
    await page.getByRole("button", { name: "Remove dive 3" }).click();
    assert.equal(await page.getByTestId("dive-card-3").count(), 0);
    assert.deepEqual(shared.app.pageErrors, []);
  });

  test("no typed text breaks a screen", async () => {
    const bad = ["", "abc", "-12", "1e999", "12,5", "99999999999999999999"];
    const page = await open("/rock-bottom", "rock-bottom-panel");
    for (const value of bad) {
      await type(page, [
        ["rock-bottom-depth", value],
        ["rock-bottom-volume", value],
        ["rock-bottom-sac", value],
        ["rock-bottom-ascent-rate", value],
        ["environment-altitude", value],
      ]);
      const shown = await page.locator("main").textContent();
      assert.doesNotMatch(shown, /NaN|Infinity|undefined/);
    }
    const blend = await open("/blending", "nitrox-blending");
    for (const value of bad) {
      await type(blend, [
        ["nitrox-current-pressure", "0"],
        ["nitrox-current-o2", value],
        ["nitrox-target-pressure", value],
        ["nitrox-target-o2", "32"],
      ]);
      assert.doesNotMatch(await blend.locator("main").textContent(), /NaN|Infinity|undefined/);
    }
    assert.deepEqual(shared.app.pageErrors, []);
  });

  test("saving the diver profile as imperial switches the calculators' units without a reload", async () => {
    const page = await open("/diver-profile", "diver-profile");
    await page.getByRole("button", { name: /^Imperial/ }).click();
    const saved = page.waitForResponse(
      (r) => r.url().endsWith("/auth/profile/diver") && r.request().method() === "PUT",
    );
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await saved;
    await page.getByRole("link", { name: "SAC / RMV" }).click();
    await page.getByTestId("sac-panel").waitFor();
    assert.equal(await shows(page, "sac-volume-unit", "cu ft"), "cu ft");
    assert.equal(await shows(page, "sac-depth-unit", "ft"), "ft");
    assert.equal(await text(page, "sac-start-pressure-unit"), "psi");
    await page.getByRole("link", { name: "Rock Bottom" }).click();
    assert.equal(await text(page, "rock-bottom-ascent-rate-unit"), "ft/min");
    await setMeasurementSystem("metric");
  });
});

describe("calculators for an imperial account", () => {
  before(() => setMeasurementSystem("imperial"));
  after(() => setMeasurementSystem("metric"));

  test("conversions put the imperial field first", async () => {
    const page = await open("/conversions", "conversion-depth");
    const [metricBox, imperialBox] = await Promise.all(
      ["conversion-depth-metric", "conversion-depth-imperial"].map((id) => page.getByTestId(id).boundingBox()),
    );
    assert.ok(imperialBox.y < metricBox.y);
    await type(page, [["conversion-pressure-imperial", "3000"]]);
    assert.equal(await page.getByTestId("conversion-pressure-metric").inputValue(), "206.84");
  });

  test("best mix at 100 ft, and a depth in feet switched to metres", async () => {
    const page = await open("/mod-calculator", "mod-panel");
    assert.equal(await shows(page, "bestMix-depth-unit", "ft"), "ft");
    await type(page, [["bestMix-depth", "100"]]);
    assert.equal(await text(page, "best-mix-percent"), "34.6");
    const gf = await open("/gradient-factors", "gf-panel");
    await type(gf, [["gf-depth", "98.4"]]);
    await gf.getByTestId("gf-depth-unit").click();
    assert.equal(await gf.getByTestId("gf-depth").inputValue(), "30.0");
    await type(gf, [["gf-o2", "21"]]);
    assert.equal(await text(gf, "ndl-value"), "11");
  });

  test("SAC with a volume in litres and pressures in psi", async () => {
    const page = await open("/sac-calculator", "sac-panel");
    assert.equal(await shows(page, "sac-volume-unit", "cu ft"), "cu ft");
    await page.getByTestId("sac-volume-unit").click();
    await type(page, [
      ["sac-volume", "11.1"],
      ["sac-start-pressure", "3000"],
      ["sac-end-pressure", "500"],
      ["sac-depth", "66"],
      ["sac-time", "40"],
    ]);
    assert.equal(await text(page, "sac-liters"), "15.9");
  });

  test("rock bottom in feet and feet per minute", async () => {
    const page = await open("/rock-bottom", "rock-bottom-panel");
    await type(page, [
      ["rock-bottom-depth", "100"],
      ["rock-bottom-volume", "12"],
      ["rock-bottom-sac", "20"],
      ["rock-bottom-ascent-rate", "30"],
      ["rock-bottom-stop-depth", "15"],
      ["rock-bottom-stop-duration", "3"],
    ]);
    assert.equal(await text(page, "rock-bottom-liters"), "1279");
    assert.equal(await text(page, "rock-bottom-bar"), "107");
    assert.equal(await text(page, "rock-bottom-psi"), "(1546 psi)");
    assert.equal(await text(page, "rock-bottom-ascent"), "6.3");
  });

  test("blending in psi, and back to bar", async () => {
    const page = await open("/blending", "nitrox-blending");
    await type(page, [
      ["nitrox-current-pressure", "0"],
      ["nitrox-current-o2", "21"],
      ["nitrox-target-pressure", "2901"],
      ["nitrox-target-o2", "32"],
    ]);
    assert.equal(await text(page, "nitrox-step-o2-add"), "+403.9 psi");
    await type(page, [
      ["trimix-current-pressure", "0"],
      ["trimix-current-o2", "21"],
      ["trimix-current-he", "0"],
      ["trimix-target-pressure", "2900"],
      ["trimix-target-o2", "50"],
      ["trimix-target-he", "60"],
    ]);
    assert.equal(
      await page.getByTestId("trimix-blending").getByTestId("blend-error-message").textContent(),
      "O₂ + He cannot exceed 100%",
    );
    await page.getByTestId("nitrox-target-pressure-unit").click();
    assert.equal(await page.getByTestId("trimix-target-pressure").inputValue(), "200");
    assert.equal(await text(page, "trimix-target-pressure-unit"), "bar");
  });

  test("successive dives show depths in feet", async () => {
    const page = await open("/successive-dives", "dive-card-1");
    await type(page, [
      ["dive-1-depth", "59.05512"],
      ["dive-1-time", "40"],
      ["interval-1-hours", "1"],
      ["dive-2-time", "30"],
    ]);
    assert.equal(await page.getByTestId("dive-2-depth").getAttribute("placeholder"), "49");
    assert.equal(
      await text(page, "dive-2-depth-recommended"),
      "Recommended max: 49 ftTheoretical: 56 ft (safety margin applied)",
    );
    await page.getByText("Maximum depth for dive 2: 49ft").waitFor();
    assert.equal(await text(page, "dive-2-ndl"), "NDL Available: 40 min");
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
