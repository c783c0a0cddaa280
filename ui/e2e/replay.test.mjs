// Replaying a logged dive: a UDDF and a Subsurface log imported into the window read the same
// figures as the command line prints for them, a saved plan is compared with the dive, and a bad
// file says what is wrong while the replay on screen stays.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { apiAs, appForTests, repoRoot, signedInPreset } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

const LOGS = join(repoRoot, "engine/tests/logs");
const CLI = process.env.VODOZOR_CLI ?? join(repoRoot, "build/bin/vodozor-cli");

// A plan saved with the engine request it is planned from, as the planner saves one.
const PLAN_INPUT = {
  maxDepth: 40,
  bottomTime: 20,
  tanks: [
    { id: "t1", name: "Back Gas", gas: { o2: 21 }, volume: 24, startPressure: 200, reservePressure: 50 },
    {
      id: "t2",
      name: "Stage",
      gas: { o2: 50, isBottomGas: false, isDecoGas: true },
      volume: 11.1,
      startPressure: 200,
      reservePressure: 50,
    },
  ],
  diverProfile: {},
};
const SAVED_PLAN = {
  name: "Reef 40",
  max_depth: 40,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [
    { name: "Back Gas", gas: { o2: 21, he: 0 }, volume: 24, start_pressure: 200, reserve_pressure: 50 },
    {
      name: "Stage",
      gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true },
      volume: 11.1,
      start_pressure: 200,
    },
  ],
  circuit_type: "open",
  plan_input: PLAN_INPUT,
};

/** The command line's table of a logged dive, as the figures the window shows. */
function cliFigures(file, dive) {
  const run = spawnSync(CLI, ["replay", join(LOGS, file), "--dive", String(dive), "--table"], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const m = (re) => {
    const found = re.exec(run.stdout);
    assert.ok(found, `${re} in ${run.stdout.slice(0, 400)}`);
    return found[1];
  };
  return {
    runtime: `${m(/Runtime ([\d.]+) min/)} min`,
    maxDepth: `${m(/max depth ([\d.]+) m/)} m`,
    avgDepth: `${m(/average depth ([\d.]+) m/)} m`,
    decoTime: `${m(/deco time ([\d.]+) min/)} min`,
    cns: `${m(/CNS (\d+) %/)} %`,
    otu: m(/OTU (\d+)/),
    maxPpo2: `${m(/max ppO2 ([\d.]+) bar/)} bar`,
    maxGf: `${m(/highest (\d+) %/)} %`,
    surfacingGf: `${m(/on surfacing (\d+) %/)} %`,
  };
}

async function windowFigures(page) {
  const read = (id) => page.getByTestId(id).innerText();
  return {
    runtime: await read("replay-runtime"),
    maxDepth: await read("replay-max-depth"),
    avgDepth: await read("replay-avg-depth"),
    decoTime: await read("replay-deco-time"),
    cns: await read("replay-cns"),
    otu: await read("replay-otu"),
    maxPpo2: await read("replay-max-ppo2"),
    maxGf: await read("replay-max-gf"),
    surfacingGf: await read("replay-surfacing-gf"),
  };
}

async function replayDive(page, file, dive) {
  await page.getByTestId("replay-file").setInputFiles(join(LOGS, file));
  await page.getByTestId(`replay-dive-${dive}`).waitFor();
  await page.getByRole("button", { name: `Replay dive ${dive}` }).click();
  await page.getByRole("heading", { name: `${file} · dive ${dive}` }).waitFor();
  await page.getByTestId("logged-profile-chart").locator(".logged-gas-line").first().waitFor();
}

test("a diver replays a UDDF and a Subsurface log, compares one with a saved plan, and a bad file is refused", async () => {
  const { app, login } = shared;
  login.user = await apiAs(app, login, "POST", "/auth/accept-responsibility");
  await apiAs(app, login, "POST", "/dive-plans", SAVED_PLAN);
  const page = await app.newPage("/replay", { preset: signedInPreset(login, { uiLanguage: "en" }) });
  await page.getByTestId("replay-screen").waitFor();

  // The UDDF log: two dives listed, the first replayed; the window reads what the command line prints.
  await replayDive(page, "two-dives.uddf", 1);
  assert.deepEqual(await windowFigures(page), cliFigures("two-dives.uddf", 1));
  assert.match(await page.getByTestId("replay-switches").innerText(), /Minute 24\.5 at 21\.0 m: Air → EAN50/);

  // The Subsurface log: the second of its two dives.
  await replayDive(page, "two-dives.ssrf", 2);
  const actual = cliFigures("two-dives.ssrf", 2);
  assert.deepEqual(await windowFigures(page), actual);

  // Plan against actual: the saved plan planned again by the engine, overlaid and tabled.
  await page.getByTestId("replay-saved-plan").selectOption({ label: SAVED_PLAN.name });
  const table = page.getByTestId("replay-comparison");
  await table.waitFor();
  const plan = JSON.parse(
    spawnSync(CLI, ["call", "calculateDivePlan"], { input: JSON.stringify({ input: PLAN_INPUT }), encoding: "utf8" })
      .stdout,
  );
  const row = async (key) => (await page.getByTestId(`replay-compare-${key}`).innerText()).split(/\t|\n/);
  assert.deepEqual(await row("runtime"), [
    "Runtime",
    `${plan.totalRuntime.toFixed(1)} min`,
    actual.runtime,
    `−${(plan.totalRuntime - 46).toFixed(1)} min`,
  ]);
  assert.deepEqual((await row("maxDepth")).slice(0, 3), ["Max depth", "40.0 m", actual.maxDepth]);
  assert.deepEqual((await row("cns")).slice(0, 3), ["CNS", `${plan.cnsOxygenPercent} %`, actual.cns]);
  await page.getByTestId("chart-overlay-legend").getByText(SAVED_PLAN.name).waitFor();

  // Replan from minute 20 and save it: the planner's side of this flow lives in replay-replan.test.mjs.

  // A file cut short: its problem is told, and the replay on screen stays.
  const cut = readFileSync(join(LOGS, "two-dives.uddf")).subarray(0, 900);
  await page.getByTestId("replay-file").setInputFiles({ name: "cut.uddf", mimeType: "application/xml", buffer: cut });
  await page
    .getByTestId("replay-problem")
    .getByText(/^cut\.uddf was not read: The file is not well-formed XML \(line \d+\)/)
    .waitFor();
  assert.equal(await page.getByTestId("replay-runtime").innerText(), actual.runtime);
  assert.deepEqual(app.pageErrors, []);
});
