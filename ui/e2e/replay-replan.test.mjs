// A logged dive carried into the planner: the ascent from minute 20 of an imported log opens in the
// planner with the command line's schedule, is saved and comes back; the same dive then becomes
// the previous dive of the next plan.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { apiAs, appForTests, repoRoot, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

const LOG_NAME = "two-dives.uddf";
const LOG = readFileSync(join(repoRoot, "engine/tests/logs", LOG_NAME), "utf8");
const DIVE_NAME = `${LOG_NAME} · dive 1`;

const SEED = {
  name: "Next dive",
  max_depth: 30,
  bottom_time: 25,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [
    { name: "Back Gas", gas: { o2: 21, he: 0 }, volume: 24, start_pressure: 232, reserve_pressure: 50 },
    { name: "Stage", gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true }, volume: 11, start_pressure: 200 },
  ],
  circuit_type: "open",
};

function api(method, path, body) {
  return apiAs(shared.app, shared.login, method, path, body);
}

async function openPage(path) {
  const { app, login } = shared;
  if (!login.user.responsibility_accepted) login.user = await api("POST", "/auth/accept-responsibility");
  return app.newPage(path, { preset: signedInPreset(login) });
}

/** The replay screen with the log's first dive replayed. */
async function replayFirstDive(page) {
  await page.getByTestId("replay-screen").waitFor();
  await page.getByTestId("replay-file").setInputFiles({
    name: LOG_NAME,
    mimeType: "application/xml",
    buffer: Buffer.from(LOG),
  });
  await page.getByRole("button", { name: "Replay dive 1" }).click();
  await page.getByTestId("replay-figures").waitFor();
}

/** Confirms replacing the planner's plan when the planner asks. */
async function confirmIfAsked(page) {
  const confirm = page.getByTestId("confirm-handoff-plan");
  if (await confirm.isVisible().catch(() => false)) await confirm.click();
}

async function schedule(page) {
  const table = page.getByTestId("schedule-table");
  await table.waitFor();
  return (await table.innerText()).replace(/\s+/g, " ");
}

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

function cli(fn, args) {
  return JSON.parse(
    execFileSync(join(repoRoot, "build/bin/vodozor-cli"), ["call", fn], { input: JSON.stringify(args) }).toString(),
  );
}

test("the ascent from minute 20 of a logged dive: the command line's schedule in the planner, saved, reloaded and loaded again", async () => {
  let page = await openPage("/replay");
  await replayFirstDive(page);
  await page.getByTestId("replay-minute").fill("20");
  await page.getByTestId("replay-replan-button").click();
  await page.getByTestId("replay-replan-summary").waitFor();
  await page.getByTestId("replay-open-planner").click();

  await page.getByTestId("dive-planner").waitFor();
  await confirmIfAsked(page);
  const title = page.getByTestId("replan-title");
  await waitFor(async () => (await title.innerText()) === `Ascent from minute 20 of ${DIVE_NAME} at 40 m`, {
    what: "the replan banner",
  });
  assert.equal(await page.getByTestId("circuit-switch").count(), 0);
  const original = await schedule(page);

  await savePlan(page, "Ascent from the wreck");
  const saved = await planByName("Ascent from the wreck");
  assert.deepEqual(saved.replan_origin, { dive_name: DIVE_NAME, minute: 20 });
  // The command line plans the same ascent from the same log, settings and environment.
  const { diverProfile, environment } = saved.plan_input;
  const expected = cli("replanFromLoggedDive", { log: LOG, dive: 1, minute: 20, settings: diverProfile, environment });
  assert.deepEqual(saved.plan_input, expected.input);
  assert.equal(saved.total_runtime, expected.plan.totalRuntime);
  assert.equal(saved.total_deco_time, expected.plan.totalDecoTime);
  const runtime = await page.getByTestId("summary-runtime").innerText();
  assert.match(runtime, new RegExp(`\\b${expected.plan.totalRuntime}\\b`));

  // The draft keeps it over a reload ...
  await page.reload();
  await page.getByTestId("replan-title").waitFor();
  await waitFor(async () => (await schedule(page)) === original, { what: "the schedule after a reload" });

  // ... and a fresh planner loads the saved plan to the same schedule.
  page = await openPage(`/dive-planner?loadPlan=${saved.id}`);
  await page.getByTestId("replan-title").waitFor();
  assert.equal(await page.getByTestId("replan-title").innerText(), `Ascent from minute 20 of ${DIVE_NAME} at 40 m`);
  await waitFor(async () => (await schedule(page)) === original, { what: "the loaded schedule" });
  assert.deepEqual(shared.app.pageErrors, []);
});

test("the replayed dive as the previous dive: its oxygen carried and a longer decompression than the same dive fresh", async () => {
  const seed = await api("POST", "/dive-plans", SEED);
  const page = await openPage(`/dive-planner?loadPlan=${seed.id}`);
  const fresh = await schedule(page);
  await savePlan(page, "Next dive fresh");
  assert.equal(await page.getByTestId("exposure-lines").count(), 0);

  // To the replay screen in the same window: the planner's draft stays.
  await page.goto(shared.app.baseUrl + "/replay");
  await replayFirstDive(page);
  await page.getByTestId("replay-use-previous").click();
  await page.getByTestId("dive-planner").waitFor();
  await confirmIfAsked(page);
  await page.getByTestId("previous-logged-dive").getByText(`After ${DIVE_NAME}`).waitFor();
  await page.getByTestId("exposure-lines").first().waitFor();
  await waitFor(async () => (await schedule(page)) !== fresh, { what: "the repetitive dive's schedule" });
  await savePlan(page, "Next dive after the log");

  const before = await planByName("Next dive fresh");
  const after = await planByName("Next dive after the log");
  const replay = cli("replayLoggedDive", { log: LOG, dive: 1, settings: after.plan_input.diverProfile });
  assert.ok(after.total_deco_time > before.total_deco_time, `${after.total_deco_time} > ${before.total_deco_time}`);
  assert.deepEqual(after.plan_input.previousDiveTissues, replay.finalTissueState);
  assert.equal(after.plan_input.previousDiveCnsPercent, replay.cnsOxygenPercent);
  assert.equal(after.plan_input.previousDiveOtu, replay.otuUnits);
  assert.equal(after.plan_input.surfaceIntervalMinutes, 60);
  assert.equal(after.previous_dive.logged_dive.name, DIVE_NAME);
  assert.deepEqual(shared.app.pageErrors, []);
});
