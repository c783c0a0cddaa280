// Plans that last: a plan saved from the planner comes back into a fresh planner with the same
// schedule, an update overwrites it, and a dive that follows a saved one carries its tissues.
import { test } from "node:test";
import assert from "node:assert/strict";
import { apiAs, appForTests, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

const SEED = {
  name: "Seed 40",
  max_depth: 40,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [
    { name: "Back Gas", gas: { o2: 21, he: 0 }, volume: 24, start_pressure: 232, reserve_pressure: 50 },
    { name: "Stage", gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true }, volume: 11, start_pressure: 200 },
  ],
  circuit_type: "open",
};

// The same dive in two levels; the single-level fields still hold 40 m for 20 min.
const MULTI_LEVEL_SEED = {
  ...SEED,
  name: "Seed two levels",
  multi_level: true,
  levels: [
    { depth: 40, duration: 15, order: 0, tank_index: 0 },
    { depth: 30, duration: 10, order: 1, tank_index: 0 },
  ],
};

function api(method, path, body) {
  return apiAs(shared.app, shared.login, method, path, body);
}

async function plannerPage(query = "") {
  const { app, login } = shared;
  if (!login.user.responsibility_accepted) login.user = await api("POST", "/auth/accept-responsibility");
  const page = await app.newPage("/dive-planner" + query, { preset: signedInPreset(login) });
  await page.getByTestId("dive-planner").waitFor();
  return page;
}

/** The runtime table's text once the plan has been computed. */
async function schedule(page) {
  const table = page.getByTestId("schedule-table");
  await table.waitFor();
  return (await table.innerText()).replace(/\s+/g, " ");
}

/** Saves the planner's plan as a new plan named `name` (also when a loaded plan offers an update). */
async function savePlan(page, name) {
  await page.getByRole("button", { name: "Save Plan" }).click();
  const dialog = page.getByRole("dialog", { name: "Save Dive Plan" });
  await dialog.waitFor();
  const asNew = dialog.getByRole("radio", { name: "New Plan" });
  if ((await asNew.count()) > 0) await asNew.click();
  await dialog.getByLabel("Plan Name").fill(name);
  await dialog.getByTestId("save-plan-confirm").click();
  await dialog.waitFor({ state: "detached" });
}

async function planByName(name) {
  const list = await api("GET", "/dive-plans");
  const entry = list.find((p) => p.name === name);
  assert.ok(entry, `plan ${name} in ${list.map((p) => p.name).join(", ")}`);
  return api("GET", `/dive-plans/${entry.id}`);
}

test("a multi-level plan saved, found in the menu and loaded into a fresh planner: the same schedule; update overwrites", async () => {
  const seed = await api("POST", "/dive-plans", MULTI_LEVEL_SEED);
  let page = await plannerPage(`?loadPlan=${seed.id}`);
  // The second level is reached by an ascent from 40 m to 30 m.
  const original = await waitFor(
    async () => {
      const text = await schedule(page);
      return /Ascent to 30 m/.test(text) && text;
    },
    { what: "the two-level schedule" },
  );
  assert.match(original, /Stop @ \d+ m/, "a decompression dive");
  await savePlan(page, "Reef Forty");
  const saved = await planByName("Reef Forty");
  assert.equal(saved.max_depth, 40);
  assert.equal(saved.tanks.length, 2);
  assert.equal(saved.multi_level, true);
  assert.deepEqual(
    saved.levels.map((l) => [l.depth, l.duration, l.tank_index]),
    [
      [40, 15, 0],
      [30, 10, 0],
    ],
  );
  assert.ok(saved.final_tissue_state?.n2?.length === 16);

  page = await plannerPage();
  await page.getByRole("button", { name: "Load Plan" }).click();
  const menu = page.getByTestId("load-plan-menu");
  await menu.getByRole("menuitem", { name: /Reef Forty/ }).click();
  await menu.waitFor({ state: "detached" });
  await waitFor(async () => (await schedule(page)) === original, { what: "the saved schedule" });
  assert.equal(await page.getByTestId("level-row").count(), 2);

  // Update mode: the loaded plan is overwritten under its own name, here as the single-level dive.
  await page.getByRole("switch", { name: "Multi-Level Dive" }).click();
  await waitFor(async () => (await schedule(page)) !== original, { what: "the recomputed schedule" });
  await page.getByRole("button", { name: "Save Plan" }).click();
  const dialog = page.getByRole("dialog", { name: "Save Dive Plan" });
  await dialog.getByText("Will overwrite: Reef Forty").waitFor();
  await dialog.getByTestId("save-plan-confirm").click();
  await dialog.waitFor({ state: "detached" });
  const updated = await planByName("Reef Forty");
  assert.equal(updated.id, saved.id);
  assert.equal(updated.multi_level, false);
  assert.notEqual(updated.total_runtime, saved.total_runtime);
  assert.equal((await api("GET", "/dive-plans")).filter((p) => p.name === "Reef Forty").length, 1);
  assert.deepEqual(shared.app.pageErrors, []);
});

test("a dive that follows a saved plan has longer decompression than the same dive fresh", async () => {
  const seed = await api("POST", "/dive-plans", { ...SEED, name: "Second seed" });
  const page = await plannerPage(`?loadPlan=${seed.id}`);
  await schedule(page);
  await savePlan(page, "Morning dive");
  // The same dive again as a fresh plan ...
  await savePlan(page, "Fresh dive");

  // ... and after the morning dive, one hour later.
  const freshSchedule = await schedule(page);
  const panel = page.getByTestId("previous-dive-panel");
  await panel.getByRole("switch", { name: "This dive follows another" }).click();
  await panel.getByRole("button", { name: "Choose a saved dive plan..." }).click();
  await panel.getByRole("option", { name: /Morning dive/ }).click();
  await panel.getByText("The calculations will account for residual nitrogen/helium from the previous dive.").waitFor();
  await waitFor(async () => (await schedule(page)) !== freshSchedule, { what: "the repetitive dive's schedule" });
  await savePlan(page, "Repeat dive");

  const fresh = await planByName("Fresh dive");
  const repeat = await planByName("Repeat dive");
  assert.ok(repeat.total_deco_time > fresh.total_deco_time, `${repeat.total_deco_time} > ${fresh.total_deco_time}`);
  assert.equal(repeat.previous_dive.surface_interval_minutes, 60);
  assert.equal(repeat.previous_dive.plan_name, "Morning dive");

  // Loaded back, the repetitive dive keeps its link and its schedule.
  const again = await plannerPage(`?loadPlan=${repeat.id}`);
  await again.getByText("The calculations will account for residual nitrogen/helium from the previous dive.").waitFor();
  await schedule(again);
  await savePlan(again, "Repeat dive copy");
  assert.equal((await planByName("Repeat dive copy")).total_deco_time, repeat.total_deco_time);
});
