// One dive, one truth: plans imported into the planner are read off every panel that shows a figure
// (status bar, summary, runtime table, emergency and bailout panels, the printable report and the
// shared view) and each figure must agree with the others and with what the command-line planner
// prints for the same input.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { apiAs, appForTests, repoRoot, signedInPreset } from "./harness.mjs";

const cli = process.env.VODOZOR_CLI ?? join(repoRoot, "build/bin/vodozor-cli");
const scratch = mkdtempSync(join(tmpdir(), "vodozor-one-truth-e2e-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const gas = (id, name, o2, he, bottom) => ({ id, name, o2, he, isBottomGas: bottom, isDecoGas: !bottom });
const tank = (id, name, g, volume, startPressure, reservePressure = 50) => ({
  id,
  name,
  gas: g,
  volume,
  startPressure,
  reservePressure,
});
const TX1845 = gas("tx", "Tx18/45", 18, 45, true);
const AIR = gas("air", "Air", 21, 0, true);
const EAN50 = gas("ean50", "EAN50", 50, 0, false);
const OXYGEN = gas("o2", "Oxygen", 100, 0, false);

// Case 1: 60 m for 20 min on a twin 12 L of Tx18/45 at 232 bar with EAN50 and oxygen.
const TRIMIX_60 = {
  maxDepth: 60,
  bottomTime: 20,
  tanks: [
    tank("b1", "Back Gas 1", TX1845, 12, 232),
    tank("b2", "Back Gas 2", TX1845, 12, 232),
    tank("s1", "Stage EAN50", EAN50, 11.1, 200),
    tank("s2", "Stage Oxygen", OXYGEN, 7, 200),
  ],
  diverProfile: {},
};
// Cases 5, 6 and 8: 40 m for 20 min on a twin 12 L of air with an EAN50 stage.
const AIR_40 = {
  maxDepth: 40,
  bottomTime: 20,
  tanks: [
    tank("b1", "Back Gas 1", AIR, 12, 200),
    tank("b2", "Back Gas 2", AIR, 12, 200),
    tank("s1", "Stage EAN50", EAN50, 11.1, 200),
  ],
  diverProfile: {},
};
// Case 15: the same dive on one 12 L of air: short of gas.
const SHORT_40 = { ...AIR_40, tanks: [tank("b1", "Back Gas", AIR, 12, 200)] };
// Case 2 and the second half of case 1: a rebreather at 60 m on the default air diluent, bailout
// on Tx18/45 and EAN50 (11.1 L each).
const DILUENT = gas("dil", "Air", 21, 0, true);
const CCR_60 = {
  maxDepth: 60,
  bottomTime: 20,
  tanks: [tank("ref", "Diluent (ref)", DILUENT, 3, 200)],
  diverProfile: {},
  circuitType: "closed",
  ccrConfig: {
    setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 6 },
    diluent: DILUENT,
    diluentTank: tank("dt", "Diluent", DILUENT, 3, 200),
    o2Tank: tank("ot", "O₂ Supply", gas("o2s", "Oxygen", 100, 0, false), 3, 200),
    metabolicRate: 0.85,
  },
  bailoutConfig: {
    enabled: true,
    stressFactor: 2,
    bailoutTanks: [
      tank("bo1", "Bailout Tx18/45", gas("btx", "Tx18/45", 18, 45, true), 11.1, 200),
      tank("bo2", "Bailout EAN50", gas("b50", "EAN50", 50, 0, false), 11.1, 200),
    ],
  },
};

/** What `vodozor-cli plan` answers for an input: the plan with its bailout, as JSON. */
function cliPlan(input) {
  const file = join(scratch, `in-${Math.random()}.json`);
  writeFileSync(file, JSON.stringify(input));
  return JSON.parse(execFileSync(cli, ["plan", file], { encoding: "utf8" }));
}

/** A plan file holding the input as the engine request of its document. */
function planFile(name, input) {
  const file = join(scratch, `${name}.vodozor.json`);
  const document = { name, circuit_type: input.circuitType ?? "open", plan_input: input };
  writeFileSync(file, JSON.stringify({ format: "vodozor-plan", formatVersion: 1, document, input }));
  return file;
}

const minutes = (value) => `${Math.round(value * 10) / 10} min`;

describe("one dive, one truth", () => {
  const shared = appForTests({ withVerifiedUser: true, defaultTimeoutMs: 30000 });

  async function plannerWith(name, input) {
    const page = await shared.app.newPage("/dive-planner", { preset: signedInPreset(shared.login) });
    await page.getByTestId("depth-input").waitFor();
    await page.getByTestId("plan-file-input").setInputFiles(planFile(name, input));
    await page.getByTestId("plan-verdict").waitFor();
    return page;
  }

  /** The verdict as the status bar and the summary show it: level and worst reason's code. */
  async function verdicts(page) {
    const read = (root) =>
      root.evaluate((el) => ({
        level: el.dataset.level,
        code: el.querySelector('[data-testid="verdict-reason"]')?.dataset.code ?? null,
      }));
    return {
      bar: await read(page.getByTestId("plan-validity")),
      summary: await read(page.getByTestId("plan-verdict")),
    };
  }

  const ddOf = (locator) => locator.locator("dd").first().textContent();

  test("cases 1 and 3: the status bar is never better than the emergency panel, and the turn pressure says when it cannot be reached", async () => {
    const expected = cliPlan(TRIMIX_60);
    const page = await plannerWith("trimix-60", TRIMIX_60);
    const { bar, summary } = await verdicts(page);
    const worst = expected.verdict.reasons[0];
    assert.deepEqual(bar, { level: expected.verdict.level, code: worst?.code ?? null });
    assert.deepEqual(summary, bar);
    const analysis = expected.emergencyAnalysis;
    const panel = page.getByTestId("emergency-panel");
    assert.equal(await panel.getByTestId("analysis-state").getAttribute("data-state"), analysis.status);
    if (analysis.status === "insufficient") {
      assert.equal(bar.level, "danger");
      assert.ok(expected.verdict.reasons.some((r) => r.code === "EMERGENCY_GAS_INSUFFICIENT"));
    }
    const figure = (key) => panel.locator(`[data-testid="emergency-figure"][data-figure="${key}"]`);
    const turn = await figure("turn-pressure").textContent();
    if (analysis.turnPressureReachable) {
      assert.match(turn, new RegExp(`${analysis.turnPressure} bar`));
    } else {
      assert.match(turn, /Not reachable/);
      assert.match(turn, new RegExp(`${analysis.turnPressure} bar would be needed`));
      assert.ok(analysis.turnPressure >= 232);
    }
    assert.match(await figure("shared-ascent").textContent(), new RegExp(`${analysis.emergencyAscentTime} min`));
    assert.match(await figure("ascent").textContent(), new RegExp(`${analysis.ascentTime} min`));
    // The breakdown's total is the whole ascent its rows add up to.
    await panel.getByRole("button", { name: "Show segment details" }).click();
    const durations = await panel
      .getByTestId("emergency-segments")
      .locator("tbody tr td:nth-child(2)")
      .allTextContents();
    const sum = durations.reduce((total, text) => total + Number.parseFloat(text), 0);
    assert.ok(Math.abs(sum - analysis.ascentTime) <= durations.length * 0.5, `${sum} vs ${analysis.ascentTime}`);
  });

  test("cases 5, 6 and 8: one deco time, one deco ppO₂ and labelled remaining gas in every panel and the report", async () => {
    const expected = cliPlan(AIR_40);
    const page = await plannerWith("air-40", AIR_40);
    // Deco time: status bar, summary and the figure under the table show the engine's total, with
    // its switch minutes named; the table's own sum is the time at stops.
    const deco = minutes(expected.totalDecoTime);
    assert.equal(await ddOf(page.getByTestId("key-deco")), deco);
    const summaryDeco = page.getByTestId("summary-deco");
    assert.match(await summaryDeco.textContent(), new RegExp(`${deco}$`));
    const tableDeco = page.getByTestId("schedule-figures").locator('[data-figure="deco"]');
    assert.equal(await ddOf(tableDeco), deco);
    if (expected.decoSwitchTime > 0) {
      const label = `Deco Time (incl. ${expected.decoSwitchTime} min gas switches)`;
      for (const el of [page.getByTestId("key-deco"), summaryDeco, tableDeco]) {
        assert.ok((await el.textContent()).startsWith(label), await el.textContent());
      }
    }
    assert.equal(await page.getByTestId("schedule-stop-time").textContent(), minutes(expected.decoStopTime));
    // Deco ppO₂: the summary's figure is the engine's, and the highest of the table's deco rows.
    const rows = await page.getByTestId("schedule-row").evaluateAll((all) =>
      all.map((r) => ({
        type: r.dataset.type,
        phase: r.querySelector('[data-testid="schedule-phase"]').textContent,
        ppo2: Number(r.querySelector('[data-testid="schedule-ppo2"]').textContent),
      })),
    );
    assert.equal(rows.length, expected.segments.length);
    const switchRow = rows.find((r) => r.type === "gas_switch");
    assert.equal(switchRow.phase, "Air → EAN50");
    const decoMax = Math.max(
      ...rows.filter((r) => r.type === "deco_stop" || r.type === "gas_switch").map((r) => r.ppo2),
    );
    assert.equal(decoMax.toFixed(2), expected.maxDecoPpo2.toFixed(2));
    assert.equal(await page.getByTestId("tile-deco-ppo2").textContent(), `Deco: ${expected.maxDecoPpo2.toFixed(2)}`);
    // Remaining gas: the percentage counts the reserve, the litres do not, and each says so.
    const cards = page.getByTestId("gas-tank-card");
    for (const [i, usage] of expected.tankConsumption.entries()) {
      const card = cards.nth(i);
      assert.equal(
        await card.getByTestId("gas-percent-left").textContent(),
        `${usage.percentRemaining}% left, reserve included`,
      );
      assert.match(await card.textContent(), new RegExp(`Above reserve${usage.remainingAboveReserve} L`));
    }
    // The printable report shows the same verdict, deco time, ppO₂ and remaining gas.
    await page.getByRole("button", { name: "Share / Export" }).click();
    const report = page.getByTestId("plan-report");
    await report.waitFor({ state: "attached" });
    const text = await report.textContent();
    assert.ok(text.includes(`${deco}`), "deco time in the report");
    assert.ok(text.includes(`${expected.maxDecoPpo2.toFixed(2)} bar`), "deco ppO₂ in the report");
    assert.equal(
      await report.getByTestId("plan-verdict").getAttribute("data-level"),
      expected.verdict.level,
      "verdict in the report",
    );
    for (const usage of expected.tankConsumption) assert.ok(text.includes(`${usage.percentRemaining}%`));
    await page.keyboard.press("Escape");

    // The shared view plans the shared dive again and shows the same figures.
    const { share_token: token } = await apiAs(shared.app, shared.login, "POST", "/shared-plans", {
      name: "Air 40",
      plan_input: AIR_40,
      diver_profile: { use_imperial: false },
      // A stale stored figure the view must not show.
      total_deco_time: 999,
    });
    const view = await shared.app.newPage(`/shared/${token}`);
    await view.getByTestId("shared-plan").waitFor();
    const viewText = await view.getByTestId("shared-plan").textContent();
    assert.ok(!viewText.includes("999 min"));
    assert.ok(viewText.includes(deco), "deco time in the shared view");
    assert.equal(await view.getByTestId("plan-verdict").getAttribute("data-level"), expected.verdict.level);
    assert.ok(viewText.includes("% left (reserve incl.)"));
    for (const usage of expected.tankConsumption) assert.ok(viewText.includes(`${usage.percentRemaining}%`));
  });

  test("case 15: a plan short of gas shows what the dive would need, marked not diveable", async () => {
    const expected = cliPlan(SHORT_40);
    assert.equal(expected.isValid, false);
    const page = await plannerWith("short-40", SHORT_40);
    const { bar, summary } = await verdicts(page);
    assert.deepEqual(bar, { level: "danger", code: expected.verdict.reasons[0].code });
    assert.deepEqual(summary, bar);
    assert.equal(await page.getByTestId("verdict-title").first().textContent(), "Not diveable");
    assert.equal(await page.getByTestId("schedule-row").count(), expected.segments.length);
    await page.getByTestId("profile-card").waitFor();
    assert.equal(await ddOf(page.getByTestId("key-runtime")), `${expected.totalRuntime} min`);
  });

  test("cases 1 and 2: a rebreather on air at 60 m shows the loop's real ppO₂, warns of its diluent, and its bailout badge agrees", async () => {
    const expected = cliPlan(CCR_60);
    const page = await plannerWith("ccr-60", CCR_60);
    const rows = await page
      .getByTestId("schedule-row")
      .evaluateAll((all) =>
        all.map((r) => ({ type: r.dataset.type, ppo2: r.querySelector('[data-testid="schedule-ppo2"]').textContent })),
      );
    assert.deepEqual(
      rows.map((r) => r.ppo2),
      expected.segments.map((s) => s.ppo2.toFixed(2)),
    );
    const bottom = expected.segments.find((s) => s.type === "bottom");
    assert.ok(bottom.ppo2 >= 1.47, `loop ppO₂ at 60 m on air is ${bottom.ppo2}`);
    assert.equal(
      await page.getByTestId("tile-loop-ppo2").textContent(),
      `Loop PPO₂ max: ${expected.maxPpo2.toFixed(2)}`,
    );
    const codes = expected.verdict.reasons.map((r) => r.code);
    assert.ok(codes.includes("DILUENT_HYPEROXIC") || codes.includes("DILUENT_PPO2_EXCEEDED"), codes.join());
    assert.ok(
      (await page.getByTestId("messages-panel").first().textContent()).includes("Diluent Air has a PPO₂ of"),
      "the diluent warning is shown",
    );
    const bailout = page.getByTestId("bailout-panel");
    const state = await bailout.getByTestId("analysis-state").getAttribute("data-state");
    assert.equal(state, expected.bailoutResult.status);
    const { bar, summary } = await verdicts(page);
    assert.deepEqual(summary, bar);
    assert.equal(bar.level, expected.verdict.level);
    if (state === "insufficient") {
      assert.equal(bar.level, "danger");
      assert.ok(codes.includes("BAILOUT_GAS_INSUFFICIENT") || codes.includes("BAILOUT_NOT_PLANNABLE"));
    }
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
