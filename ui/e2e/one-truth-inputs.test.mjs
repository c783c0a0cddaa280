// One dive, one truth, on the input side: a saved plan comes back with its gases as they were
// (MOD and switch depth), the depth unit changes what is shown and never the dive, text that is
// not a number plans nothing, rock bottom's safety stop counts as soon as it is on, and the
// sign-up profile step shows the values the account will get.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { apiAs, appForTests, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

// 60 m for 20 min on a twin 12 L of Tx18/45 with EAN50 and oxygen, stored as an older plan
// document (no engine request kept).
const TRIMIX_60 = {
  name: "Trimix sixty",
  max_depth: 60,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [
    { name: "Back Gas", gas: { o2: 18, he: 45 }, volume: 24, start_pressure: 232, reserve_pressure: 50 },
    {
      name: "Stage EAN50",
      gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true },
      volume: 11.1,
      start_pressure: 200,
    },
    {
      name: "Stage Oxygen",
      gas: { o2: 100, he: 0, is_bottom_gas: false, is_deco_gas: true },
      volume: 7,
      start_pressure: 200,
    },
  ],
  circuit_type: "open",
};

function api(method, path, body) {
  return apiAs(shared.app, shared.login, method, path, body);
}

async function plannerPage(query = "") {
  const { app, login } = shared;
  if (!login.user.responsibility_accepted) login.user = await api("POST", "/auth/accept-responsibility");
  const page = await app.newPage("/dive-planner" + query, { preset: signedInPreset(login) });
  await page.getByTestId("depth-input").waitFor();
  return page;
}

/** The runtime table's rows: phase, gas and run time (depth left out: it follows the unit). */
async function rows(page) {
  await page.getByTestId("schedule-row").first().waitFor();
  return page
    .getByTestId("schedule-row")
    .evaluateAll((list) =>
      list.map((r) =>
        [r.dataset.type, r.querySelector('[data-testid="schedule-gas"]')?.textContent, r.cells[3]?.textContent].join(
          " ",
        ),
      ),
    );
}

/** Waits until the runtime table holds a plan that `accept` takes; answers its rows. */
async function settledRows(page, accept, what) {
  return waitFor(
    async () => {
      const list = await rows(page);
      return accept(list) && list;
    },
    { what },
  );
}

const decoTankText = async (page) => (await page.getByTestId("deco-tank").first().innerText()).replace(/\s+/g, " ");

describe("inputs and units", () => {
  test("air + EAN50 saved and loaded: EAN50 keeps MOD 22 m and the switch stays at 21 m", async () => {
    let page = await plannerPage();
    await page.getByRole("button", { name: "Add Bottom Gas" }).click();
    await page.getByTestId("tank-dialog").getByRole("button", { name: "One tank more" }).click();
    await page.getByTestId("tank-dialog").getByRole("button", { name: "Add", exact: true }).click();
    await page.getByRole("button", { name: "Add Deco Gas" }).click();
    await page.getByTestId("tank-dialog").getByRole("button", { name: "Add", exact: true }).click();
    await page.getByTestId("depth-input").fill("40");
    await page.getByTestId("time-input").fill("20");
    const original = await settledRows(page, (l) => l.some((r) => r.includes("EAN50")), "the air + EAN50 plan");
    assert.match(await decoTankText(page), /EAN50.*22m/);
    const switchDepth = async () =>
      (await page.getByTestId("schedule-row").filter({ hasText: "EAN50" }).first().innerText()).match(/21 m/);
    assert.ok(await switchDepth(), "EAN50 is first breathed at 21 m");

    await page.getByRole("button", { name: "Save Plan" }).click();
    const dialog = page.getByRole("dialog", { name: "Save Dive Plan" });
    await dialog.getByLabel("Plan Name").fill("Air and EAN50");
    await dialog.getByTestId("save-plan-confirm").click();
    await dialog.waitFor({ state: "detached" });
    const entry = (await api("GET", "/dive-plans")).find((p) => p.name === "Air and EAN50");
    const saved = await api("GET", `/dive-plans/${entry.id}`);
    const stage = saved.plan_input.tanks.find((t) => t.gas.o2 === 50);
    assert.equal(stage.gas.mod, 22);
    assert.equal(saved.plan_input.maxDepth, 40);

    page = await plannerPage(`?loadPlan=${entry.id}`);
    await waitFor(async () => /22m/.test(await decoTankText(page)), { what: "the loaded EAN50 tank" });
    assert.deepEqual(await settledRows(page, (l) => l.length === original.length, "the loaded plan"), original);
    assert.ok(await switchDepth(), "the loaded plan switches at 21 m");
    assert.deepEqual(shared.app.pageErrors, []);
  });

  test("60 m shown in feet plans the identical schedule and gas", async () => {
    const seed = await api("POST", "/dive-plans", TRIMIX_60);
    const page = await plannerPage(`?loadPlan=${seed.id}`);
    await waitFor(async () => (await page.getByTestId("depth-input").inputValue()) === "60", { what: "60 m" });
    const gasUsed = async () => (await page.getByTestId("gas-total-used").innerText()).trim();
    const metric = await settledRows(page, (l) => l.length > 5, "the 60 m plan");
    const metricGas = await gasUsed();

    await page.getByRole("button", { name: "Switch to feet" }).first().click();
    assert.equal(await page.getByTestId("depth-input").inputValue(), "196.9");
    await waitFor(async () => /ft/.test(await page.getByTestId("schedule-depth").first().innerText()), {
      what: "depths in feet",
    });
    // The plan may be computed again; it must be the same dive.
    await page.waitForTimeout(500);
    assert.deepEqual(await rows(page), metric);
    assert.equal(await gasUsed(), metricGas);
    await page.getByRole("button", { name: "Switch to meters" }).first().click();
    assert.equal(await page.getByTestId("depth-input").inputValue(), "60");
    assert.deepEqual(shared.app.pageErrors, []);
  });

  test("a depth that is not a plain number shows the field's error and plans nothing", async () => {
    const seed = await api("POST", "/dive-plans", { ...TRIMIX_60, name: "Bad depth" });
    const page = await plannerPage(`?loadPlan=${seed.id}`);
    await page.getByTestId("plan-results").waitFor();
    for (const text of ["1e2", "4.0.5", "4O", "12abc"]) {
      await page.getByTestId("depth-input").fill(text);
      await page.getByTestId("depth-input-error").waitFor();
      await page.waitForTimeout(400);
      assert.equal(await page.getByTestId("plan-results").count(), 0, text);
      assert.equal(await page.getByRole("button", { name: "Save Plan" }).isDisabled(), true, text);
    }
    await page.getByTestId("depth-input").fill("45,5");
    await page.getByTestId("plan-results").waitFor();
    assert.equal(await page.getByTestId("depth-input-error").count(), 0);
    assert.deepEqual(shared.app.pageErrors, []);
  });
});

describe("tools and sign-up", () => {
  test("rock bottom: the safety stop is on with 5 m for 3 minutes and counts at once", async () => {
    const page = await shared.app.newPage("/rock-bottom", {
      preset: signedInPreset(shared.login, { uiLanguage: "en" }),
    });
    await page.getByTestId("rock-bottom-panel").waitFor();
    assert.equal(await page.getByTestId("rock-bottom-stop-depth").inputValue(), "5");
    assert.equal(await page.getByTestId("rock-bottom-stop-duration").inputValue(), "3");
    for (const [testId, value] of [
      ["rock-bottom-depth", "30"],
      ["rock-bottom-volume", "12"],
      ["rock-bottom-sac", "20"],
      ["rock-bottom-ascent-rate", "9"],
    ])
      await page.getByTestId(testId).fill(value);
    // The same reserve as with 5 m and 3 min typed by hand.
    assert.equal((await page.getByTestId("rock-bottom-liters").textContent()).trim(), "1284");
    await page.getByTestId("rock-bottom-depth").fill("3O");
    await page.getByText("Enter a plain number").first().waitFor();
    assert.equal(await page.getByTestId("rock-bottom-result").count(), 0);
    assert.deepEqual(shared.app.pageErrors, []);
  });

  test("sign-up: the profile step shows the values the account gets", async () => {
    const page = await shared.app.newPage("/");
    await page.getByRole("button", { name: "I Understand and Accept" }).click();
    await page.getByRole("button", { name: "Sign Up" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("What should we call you?").fill("Coral");
    await dialog.getByRole("button", { name: "Next" }).click();
    await dialog.getByLabel("Your email address").fill("coral@reef.test");
    await dialog.getByRole("button", { name: "Next" }).click();
    await dialog.getByLabel("Create a password", { exact: true }).fill("Deep-Blue-42");
    await dialog.getByLabel("Confirm your password", { exact: true }).fill("Deep-Blue-42");
    await dialog.getByRole("button", { name: "Next" }).click();

    const defaults = await (
      await fetch(`${shared.app.baseUrl}/api/auth/profile/diver`, {
        headers: { Authorization: `Bearer ${shared.login.token}` },
      })
    ).json();
    assert.equal(await dialog.getByLabel("GF Low").inputValue(), String(defaults.gf_low));
    assert.equal(await dialog.getByLabel("GF High").inputValue(), String(defaults.gf_high));
    assert.equal(await dialog.getByLabel("SAC Rate", { exact: true }).inputValue(), String(defaults.sac_rate));
    for (const [name, field] of [
      ["Switch deco gas at MOD", "switch_deco_gas_on_mod"],
      ["Round stops to whole minutes", "round_stops_to_minutes"],
      ["Switch deco gas at first stop", "switch_deco_gas_at_first_stop"],
    ]) {
      const checked = await dialog.getByRole("switch", { name }).getAttribute("aria-checked");
      assert.equal(checked, String(defaults[field]), name);
    }
    assert.equal(await dialog.getByRole("button", { name: "Metric" }).getAttribute("aria-pressed"), "true");
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
