// The planner as a diver uses it: plans typed in the browser, read from the screen, and compared with
// what the command-line planner prints for the same input.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { after, describe, test } from "node:test";
import { appForTests, repoRoot, signedInPreset } from "./harness.mjs";

const cli = process.env.VODOZOR_CLI ?? join(repoRoot, "build/bin/vodozor-cli");
const scratch = mkdtempSync(join(tmpdir(), "vodozor-planner-e2e-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const SETTINGS_FROM_PROFILE = {
  sacRate: "sac_rate",
  decoSacRate: "deco_sac_rate",
  gfLow: "gf_low",
  gfHigh: "gf_high",
  activePpo2: "active_ppo2",
  decoPpo2: "deco_ppo2",
  descentSpeed: "descent_speed",
  ascentSpeed: "ascent_speed",
  ascentSpeedBetweenDecoStops: "ascent_speed_between_deco_stops",
  lastStopDepth: "last_stop_depth",
  decoStopsDistance: "deco_stops_distance",
  gasSwitchDuration: "gas_switch_duration",
  switchDecoGasOnMod: "switch_deco_gas_on_mod",
  switchDecoGasAtFirstStop: "switch_deco_gas_at_first_stop",
  roundStopsToMinutes: "round_stops_to_minutes",
  descentIncludedInBottomTime: "descent_included_in_bottom_time",
};

const gas = (o2, he, bottom) => ({ id: `g${o2}-${he}-${bottom}`, o2, he, isBottomGas: bottom, isDecoGas: !bottom });
const tank = (id, name, g, volume, startPressure = 200, reservePressure = 50) => ({
  id,
  name,
  gas: g,
  volume,
  startPressure,
  reservePressure,
});
const AIR = gas(21, 0, true);
const EAN50 = gas(50, 0, false);
const TWIN_12 = [tank("b1", "Back Gas 1", AIR, 12), tank("b2", "Back Gas 2", AIR, 12)];
const STAGE_50 = tank("s1", "Stage EAN50", EAN50, 11.1);

/** What `vodozor-cli plan --table` prints for an input: the schedule rows and the totals. */
function cliPlan(input) {
  const file = join(scratch, `plan-${Date.now()}-${Math.random()}.json`);
  writeFileSync(file, JSON.stringify(input));
  const text = execFileSync(cli, ["plan", "--table", file], { encoding: "utf8" });
  const lines = text.split("\n");
  const start = lines.findIndex((l) => l.startsWith("Schedule:"));
  const rows = [];
  // Phase, depth (m, "a -> b" for a change of depth), time, run time, gas.
  for (const line of lines.slice(start + 2)) {
    const m = line.match(
      /^ {2}(descent|bottom|ascent|gas switch|deco stop|safety stop)\s+(\S+(?: -> \S+)?)\s+(\d+)\s+(\d+)\s/,
    );
    if (!m) break;
    rows.push({ type: m[1].replace(" ", "_"), depths: m[2].split(" -> ").map(Number), runtime: Number(m[4]) });
  }
  const totals = text.match(/run time (\d+) min, (?:decompression|deco time) (\d+) min/);
  return { text, valid: /Plan is valid/.test(text), rows, runtime: Number(totals?.[1]), deco: Number(totals?.[2]) };
}

describe("the planner workspace", () => {
  const shared = appForTests({ withVerifiedUser: true, defaultTimeoutMs: 30000 });
  let settings;

  async function profileSettings() {
    if (settings) return settings;
    const res = await fetch(`${shared.app.baseUrl}/api/auth/profile/diver`, {
      headers: { Authorization: `Bearer ${shared.login.token}` },
    });
    assert.equal(res.status, 200);
    const profile = await res.json();
    settings = Object.fromEntries(Object.entries(SETTINGS_FROM_PROFILE).map(([k, f]) => [k, profile[f]]));
    return settings;
  }

  async function openPlanner() {
    const page = await shared.app.newPage("/dive-planner", { preset: signedInPreset(shared.login) });
    await page.getByTestId("depth-input").waitFor();
    return page;
  }

  async function addBottomGas(page, count) {
    await page.getByRole("button", { name: "Add Bottom Gas" }).click();
    const dialog = page.getByTestId("tank-dialog");
    for (let i = 1; i < count; i++) await dialog.getByRole("button", { name: "One tank more" }).click();
    await dialog.getByRole("button", { name: "Add", exact: true }).click();
  }

  async function addDecoGas(page) {
    await page.getByRole("button", { name: "Add Deco Gas" }).click();
    await page.getByTestId("tank-dialog").getByRole("button", { name: "Add", exact: true }).click();
  }

  /** The runtime table as the screen shows it: each row's type and run time. */
  async function screenRows(page) {
    await page.getByTestId("schedule-row").first().waitFor();
    return page.getByTestId("schedule-row").evaluateAll((rows) =>
      rows.map((r) => ({
        type: r.dataset.type,
        depths: (r.querySelector('[data-testid="schedule-depth"]')?.textContent.match(/\d+/g) ?? []).map(Number),
        runtime: Number.parseInt(r.cells[3].textContent, 10),
      })),
    );
  }

  async function keyFigure(page, key) {
    return page.getByTestId("schedule-figures").evaluate((dl, figure) => {
      const dd = dl.querySelector(`[data-figure="${figure}"] dd`);
      return Number.parseFloat(dd?.textContent ?? "NaN");
    }, key);
  }

  /** The screen's runtime table and totals against the command line's; depths only in metres. */
  async function assertSameAsCli(page, input, { depths = true } = {}) {
    const expected = cliPlan({ ...input, diverProfile: await profileSettings() });
    assert.ok(expected.valid, expected.text);
    const comparable = (list) => (depths ? list : list.map(({ type, runtime }) => ({ type, runtime })));
    expected.rows = comparable(expected.rows);
    // The screen may still show the plan of an earlier edit for a moment: wait for the rows to settle.
    let rows = comparable(await screenRows(page));
    for (const end = Date.now() + 10000; !isDeepStrictEqual(rows, expected.rows) && Date.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      rows = comparable(await screenRows(page));
    }
    assert.deepEqual(rows, expected.rows);
    assert.equal(await keyFigure(page, "runtime"), expected.runtime);
    assert.equal(await keyFigure(page, "deco"), expected.deco);
    return expected;
  }

  async function assertNoBrokenText(page) {
    const text = await page.getByTestId("dive-planner").innerText();
    assert.doesNotMatch(text, /\bNaN\b|undefined|planner\.[a-z]+\.|planResults\.[a-z]+\./);
  }

  test("40 m for 20 min on two 12 L air cylinders: short of gas at 200 bar, the command line's schedule at 232 bar and with EAN50", async () => {
    const page = await openPlanner();
    await page.getByTestId("depth-input").fill("40");
    await page.getByTestId("time-input").fill("20");
    await addBottomGas(page, 2);
    const short = cliPlan({ maxDepth: 40, bottomTime: 20, tanks: TWIN_12, diverProfile: await profileSettings() });
    assert.equal(short.valid, false);
    const missing = short.text.match(/Missing (\d+)L \(reserve: (\d+)L\)/);
    assert.ok(missing, short.text);
    const errors = page.getByTestId("plan-errors");
    await errors.waitFor();
    assert.match(await errors.innerText(), /Insufficient gas in Back Gas \(2×12L\)/);
    assert.match(await errors.innerText(), new RegExp(`Missing ${missing[1]}L \\(reserve: ${missing[2]}L\\)`));
    // A plan short of gas still shows what the dive would need, marked not diveable.
    await page.getByTestId("schedule-table").waitFor();
    assert.equal(await page.getByTestId("plan-verdict").getAttribute("data-level"), "danger");
    assert.equal(await page.getByTestId("plan-validity").getAttribute("data-level"), "danger");
    assert.equal(await page.getByRole("button", { name: "Save Plan" }).isDisabled(), true);

    // The same cylinders filled to 232 bar carry the dive on air alone.
    await page.getByTestId("bottom-group").getByRole("button", { name: "Edit" }).click();
    const dialog = page.getByTestId("tank-dialog");
    await dialog.getByLabel("Pressure (bar)").fill("232");
    await dialog.getByLabel("Pressure (bar)").blur();
    await dialog.getByRole("button", { name: "Save", exact: true }).click();
    // The schedule of the short plan is already shown and equals this one: wait for the plan
    // computed from the new fill, whose errors are gone.
    await page.getByTestId("plan-errors").waitFor({ state: "detached" });
    await page.getByTestId("schedule-table").waitFor();
    const twin232 = TWIN_12.map((t) => ({ ...t, startPressure: 232 }));
    const air = await assertSameAsCli(page, { maxDepth: 40, bottomTime: 20, tanks: twin232 });
    assert.ok(!air.rows.some((r) => r.type === "gas_switch"));

    await addDecoGas(page);
    await page.getByText("Air → EAN50").first().waitFor();
    const plan = await assertSameAsCli(page, { maxDepth: 40, bottomTime: 20, tanks: [...twin232, STAGE_50] });
    assert.ok(plan.rows.some((r) => r.type === "gas_switch"));
    assert.ok(plan.deco < air.deco, `deco ${plan.deco} min with EAN50, ${air.deco} min on air`);
    const switchRow = page
      .getByTestId("schedule-row")
      .filter({ has: page.locator('[data-testid="schedule-phase"]', { hasText: "Air → EAN50" }) });
    assert.equal(await switchRow.count(), 1);
    assert.equal(await page.getByRole("button", { name: "Save Plan" }).isDisabled(), false);
    await assertNoBrokenText(page);
  });

  test("feet: the depth is typed in feet and every depth is shown in feet", async () => {
    const page = await openPlanner();
    await addBottomGas(page, 2);
    await addDecoGas(page);
    await page.getByTestId("depth-input").fill("40");
    await page.getByRole("button", { name: "Switch to feet" }).first().click();
    // The unit shows the same 40 m in feet; a depth typed in feet is then read in feet.
    assert.equal(await page.getByTestId("depth-input").inputValue(), "131.2");
    await page.getByTestId("depth-input").fill("131");
    await page.getByTestId("time-input").fill("20");
    await page.getByTestId("schedule-table").waitFor();
    await assertSameAsCli(
      page,
      { maxDepth: 131 / 3.28084, bottomTime: 20, tanks: [...TWIN_12, STAGE_50] },
      { depths: false },
    );
    const depths = await page.getByTestId("schedule-depth").allInnerTexts();
    assert.equal(depths[0], "0 ft → 131 ft");
    assert.ok(
      depths.every((d) => !/\bm\b/.test(d)),
      depths.join(" | "),
    );
    await assertNoBrokenText(page);
  });

  test("a multi-level dive: the levels are planned in their order", async () => {
    const page = await openPlanner();
    await addBottomGas(page, 2);
    await addDecoGas(page);
    await page.getByTestId("depth-input").fill("40");
    await page.getByTestId("time-input").fill("10");
    await page.getByRole("switch", { name: "Multi-Level Dive" }).click();
    assert.equal(await page.getByTestId("level-row").count(), 1);
    await page.getByRole("button", { name: "Add Level" }).click();
    const dialog = page.getByTestId("level-dialog");
    assert.match(await dialog.getByTestId("level-summary").innerText(), /30m × 10 min/);
    await dialog.getByRole("button", { name: "Add", exact: true }).click();
    assert.equal(await page.getByTestId("level-row").count(), 2);
    await page.getByTestId("schedule-table").waitFor();
    const levels = [
      { id: "l1", depth: 40, duration: 10, order: 0 },
      { id: "l2", depth: 30, duration: 10, order: 1 },
    ];
    await assertSameAsCli(page, { maxDepth: 40, bottomTime: 20, levels, tanks: [...TWIN_12, STAGE_50] });
    await assertNoBrokenText(page);
  });

  test("closed circuit with a bailout tank: the rebreather plan and its bailout analysis", async () => {
    const page = await openPlanner();
    await page.getByRole("radio", { name: "Closed Circuit" }).click();
    await page.getByTestId("depth-input").fill("40");
    await page.getByTestId("time-input").fill("20");
    await page.getByRole("switch", { name: "Plan bailout" }).click();
    await page.getByRole("button", { name: "Add Bailout Tank" }).click();
    await page.getByTestId("tank-dialog").getByRole("button", { name: "Add", exact: true }).click();
    assert.match(await page.getByTestId("bailout-tank").innerText(), /EAN50/);
    await page.getByTestId("bailout-panel").waitFor();
    await page.getByTestId("schedule-table").waitFor();
    const diluent = gas(21, 0, true);
    const ccr = {
      maxDepth: 40,
      bottomTime: 20,
      tanks: [tank("ref", "Diluent (ref)", diluent, 3)],
      circuitType: "closed",
      ccrConfig: {
        setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
        diluent,
        diluentTank: tank("dil", "Diluent", diluent, 3),
        o2Tank: tank("o2", "O₂ Supply", { id: "o2", o2: 100, he: 0, isBottomGas: false, isDecoGas: false }, 3),
        metabolicRate: 0.85,
      },
      bailoutConfig: { enabled: true, stressFactor: 2, bailoutTanks: [tank("bo", "Stage EAN50", EAN50, 11.1)] },
    };
    await assertSameAsCli(page, ccr);
    assert.match(await page.getByTestId("bailout-panel").innerText(), /Bailout Analysis/);
    await assertNoBrokenText(page);
  });

  test("odd input never breaks the screen", async () => {
    const page = await openPlanner();
    await addBottomGas(page, 1);
    // [depth, bottom time, altitude, whether a plan is computed]
    for (const [depth, time, altitude, computable] of [
      ["40,5", "20.9", "5000", true],
      ["", "", "", false],
      ["0", "0", "0", false],
      ["99999", "99999", "9000", true],
      // Not a plain number: the altitude field shows its error and nothing is planned.
      ["99999", "99999", "1e9", false],
      ["abc", "20", "-5", false],
      ["12", "1", "4000", true],
    ]) {
      await page.getByTestId("depth-input").fill(depth);
      await page.getByTestId("time-input").fill(time);
      await page.getByTestId("altitude-input").fill(altitude);
      if (computable) {
        await page.getByTestId("plan-results").waitFor();
        await page.waitForTimeout(400);
      } else {
        // Nothing to compute: the earlier plan goes at once and the screen says what is missing.
        await page.getByTestId("plan-missing").waitFor();
        assert.equal(await page.getByTestId("plan-results").count(), 0);
      }
      await assertNoBrokenText(page);
    }
    await page.getByRole("button", { name: "Switch to feet" }).first().click();
    await page.getByRole("radio", { name: "Closed Circuit" }).click();
    await page.getByRole("switch", { name: "Multi-Level Dive" }).click();
    await page.waitForTimeout(400);
    await assertNoBrokenText(page);
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
