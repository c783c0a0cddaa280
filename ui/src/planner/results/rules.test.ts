import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import i18next from "../../i18n";
import { createGasMix, createTank } from "../../engine/engine";
import type { BailoutResult, EmergencyTankStatus, PlanMessage, PlanSegment, VerdictReason } from "../../engine/types";
import { gfAtStops } from "./DecoExplanationDialog";
import { bottomFillPressure, emergencyBar, emergencyTankRows } from "./emergency";
import { gasPillColor } from "./format";
import { CATALOGUED_CODES, showMessage } from "./messages";
import { tileLevel } from "./safety";
import { scheduleRows, scheduleTotals } from "./schedule";
import { bailoutState, requirementFill } from "./BailoutPanel";
import { decoTimeLabel, decoTimeValue } from "./decoTime";
import { showVerdict, verdictOf } from "./verdict";

beforeAll(async () => {
  await loadTestEngine();
});

const t = (key: string, values?: Record<string, unknown>) => i18next.t(key, values ?? {});
const msg = (code: string, message: string, params: PlanMessage["params"] = {}, details?: string): PlanMessage => ({
  type: "error",
  code,
  message,
  details,
  params,
});

describe("plan messages, translated by code with their parameters", () => {
  it.each([
    [
      msg("INSUFFICIENT_GAS", "Insufficient gas in Back Gas (2×12L)", {
        tankName: "Back Gas (2×12L)",
        missing: 312,
        reserve: 1200,
      }),
      "Insufficient gas in Back Gas (2×12L)",
      "Missing 312L (reserve: 1200L)",
    ],
    [
      msg("CNS_EXCEEDED", "CNS oxygen toxicity at 104% exceeds 100% limit", { cns: 104 }),
      "CNS oxygen toxicity limit exceeded",
      "CNS = 104%",
    ],
    [
      msg("PPO2_EXCEEDED", "Maximum PPO2 exceeded safe limits", { maxPpo2: 1.6 }, "Max PPO2 = 1.60 bar"),
      "Maximum PPO2 exceeded safe limits",
      "Max PPO2 = 1.60 bar",
    ],
    [
      msg("ccr_setpoint_too_high", "High setpoint 1.7 exceeds maximum safe PPO2 of 1.6"),
      "High setpoint exceeds maximum safe PPO₂ of 1.6",
      undefined,
    ],
    [
      msg("BAILOUT_INSUFFICIENT_GAS", "Insufficient bailout gas: Stage EAN50", {
        tankName: "Stage EAN50",
        needed: 1978,
        available: 1050,
      }),
      "Insufficient bailout gas: Stage EAN50",
      "Need 1978L, have 1050L",
    ],
    [
      msg("PPO2_ABOVE_LIMIT", "Decompression PPO2 1.65 bar is above the 1.60 bar limit", {
        ppo2: 1.65,
        limit: 1.6,
        phase: "deco",
      }),
      "Deco PPO₂ 1.65 bar is above the 1.60 bar limit",
      undefined,
    ],
    [
      msg("EMERGENCY_GAS_MARGINAL", "Marginal gas in Back Gas", { tankName: "Back Gas", margin: 18 }),
      "Marginal gas in Back Gas for a shared-gas emergency ascent (18% left)",
      undefined,
    ],
  ])("%# shows the catalogue text in English", (message, text, details) => {
    expect(showMessage(message, t)).toEqual({ code: message.code, text, details });
  });

  it("translates the text, the tank words and the fixed words of the parameters in another language", async () => {
    await i18next.changeLanguage("de");
    try {
      const shown = showMessage(
        msg("INSUFFICIENT_GAS", "Insufficient gas in Back Gas (2×12L)", {
          tankName: "Back Gas (2×12L)",
          missing: 312,
          reserve: 1200,
        }),
        t,
      );
      expect(shown).toMatchObject({
        text: "Zu wenig Gas in Rückengas (2×12L)",
        details: "Es fehlen 312 l (Reserve: 1.200 l)",
      });
      const bailout = showMessage(
        msg("BAILOUT_GAS_INSUFFICIENT", "Insufficient bailout gas: Bailout EAN50", {
          tankName: "Bailout EAN50",
          needed: 2500,
          available: 1194,
        }),
        t,
        true,
      );
      expect(bailout.text).toBe("Zu wenig Bailout-Gas: Bailout EAN50");
      const ppo2 = showMessage(
        msg("PPO2_ABOVE_LIMIT", "Bottom PPO2 ...", { ppo2: 1.45, limit: 1.4, phase: "bottom" }),
        t,
      );
      expect(ppo2.text).toBe("PPO₂ (Grund) von 1,45 bar liegt über der Grenze von 1,40 bar");
      const diluent = showMessage(
        msg("DILUENT_PPO2_EXCEEDED", "Diluent Air ...", { diluentName: "Air", ppo2: 1.68, depth: 70 }),
        t,
        true,
      );
      expect(diluent.text).toContain("Luft");
      expect(diluent.text).not.toContain("Air");
    } finally {
      await i18next.changeLanguage("en");
    }
  });

  it.each([
    ["an unknown code", msg("SOMETHING_NEW", "Something new happened", { value: 3 }, "Details as written")],
    [
      "a message without the parameters its text needs",
      msg("INSUFFICIENT_GAS", "Insufficient gas in X", {}, "Missing 1L"),
    ],
  ])("%s keeps the engine's English text and details", async (_, message) => {
    await i18next.changeLanguage("fr");
    try {
      expect(showMessage(message, t)).toEqual({ code: message.code, text: message.message, details: message.details });
    } finally {
      await i18next.changeLanguage("en");
    }
  });

  it("has a text, never a raw key, for every catalogued code in every language", async () => {
    const params = {
      tankName: "T",
      missing: 1,
      reserve: 2,
      cns: 3,
      maxPpo2: 1.7,
      needed: 4,
      available: 5,
      totalNeeded: 6,
      remaining: 10,
    };
    const all = { ...params, margin: 7, residualCns: 8, otu: 9, ppo2: 1.5, limit: 1.4, phase: "bottom", end: 31 };
    const every = { ...all, density: 5.5, diluentName: "Air", depth: 60, setpoint: 1.3, runTime: 34 };
    for (const language of ["en", "fr", "de", "it", "es", "ru", "pl"]) {
      await i18next.changeLanguage(language);
      for (const code of CATALOGUED_CODES) {
        const shown = showMessage(msg(code, "ENGINE TEXT", every), t);
        expect(shown.text, `${language} ${code}`).not.toMatch(/^planResults\.|ENGINE TEXT|\{\{/);
        expect(shown.details ?? "", `${language} ${code}`).not.toMatch(/^planResults\.|\{\{/);
      }
    }
    await i18next.changeLanguage("en");
  });
});

describe("the verdict as the panels show it", () => {
  const reason = (
    code: string,
    level: VerdictReason["level"],
    params: VerdictReason["params"] = {},
  ): VerdictReason => ({
    code,
    level,
    message: `engine: ${code}`,
    params,
  });

  it("names the level and the worst reason, and counts the others", () => {
    const shown = showVerdict(
      {
        level: "danger",
        reasons: [
          reason("EMERGENCY_GAS_INSUFFICIENT", "danger", {
            tankName: "Back Gas (2×12L)",
            totalNeeded: 9000,
            available: 5568,
            remaining: -3432,
            missing: 3432,
          }),
          reason("END_HIGH", "caution", { end: 33 }),
        ],
      },
      t,
    );
    expect(shown).toMatchObject({ level: "danger", title: "Danger", more: 1 });
    // Only a danger that makes the plan invalid reads "Not diveable".
    expect(showVerdict({ level: "danger", reasons: [] }, t, false, false).title).toBe("Not diveable");
    expect(shown.worst?.text).toBe(
      "Not enough gas in Back Gas (2×12L) for a shared-gas emergency ascent: it needs 9000 L of the 5568 L it holds, 3432 L missing",
    );
    expect(showVerdict({ level: "fine", reasons: [] }, t)).toMatchObject({ title: "Plan OK", worst: null, more: 0 });
    // Enough to breathe, not enough to keep the reserve: what would be left.
    const short = showMessage(
      reason("EMERGENCY_GAS_INSUFFICIENT", "danger", {
        tankName: "Back Gas",
        totalNeeded: 4800,
        available: 5568,
        remaining: 768,
      }),
      t,
    );
    expect(short.text).toBe(
      "Not enough gas in Back Gas for a shared-gas emergency ascent: after 4800 L of 5568 L, 768 L would be left, below the reserve",
    );
  });

  it("never calls a result without a verdict fine", () => {
    expect(verdictOf({ isValid: true } as never).level).toBe("caution");
    expect(verdictOf({ isValid: false } as never).level).toBe("danger");
  });

  it.each([
    [[], "ppo2", "ok"],
    [[reason("PPO2_ABOVE_LIMIT", "caution")], "ppo2", "warning"],
    [[reason("PPO2_ABOVE_LIMIT", "caution"), reason("DILUENT_PPO2_EXCEEDED", "danger")], "ppo2", "danger"],
    [[reason("CNS_TOTAL_HIGH", "caution")], "cns", "warning"],
    [[reason("CNS_EXCEEDED", "danger")], "cns", "danger"],
    [[reason("OTU_HIGH", "caution")], "otu", "warning"],
    [[reason("END_HIGH", "danger")], "end", "danger"],
    [[reason("GAS_DENSITY_HIGH", "caution")], "density", "warning"],
    [[reason("END_HIGH", "danger")], "density", "ok"],
  ] as const)("%# a tile takes the worst of its verdict reasons", (reasons, tile, level) => {
    expect(tileLevel({ level: "caution", reasons: [...reasons] }, tile)).toBe(level);
  });
});

describe("deco time, one figure with one label", () => {
  it.each([
    [{ totalDecoTime: 46, decoStopTime: 44, decoSwitchTime: 2 }, "Deco Time (incl. 2 min gas switches)", "46 min"],
    [{ totalDecoTime: 12.5, decoStopTime: 12.5, decoSwitchTime: 0 }, "Deco Time", "12.5 min"],
    [{ totalDecoTime: 0, decoStopTime: 0, decoSwitchTime: 0 }, "Deco Time", "No Deco"],
  ])("%j reads %s: %s", (plan, label, value) => {
    expect(decoTimeLabel(plan, t)).toBe(label);
    expect(decoTimeValue(plan, t)).toBe(value);
  });
});

describe("schedule rows, shared by the runtime table, the report and the shared view", () => {
  const segment = (s: Partial<PlanSegment>): PlanSegment => ({
    startTime: 0,
    endTime: 1,
    startDepth: 0,
    endDepth: 0,
    gasId: "air",
    gasName: "Air",
    type: "bottom",
    gasConsumed: 0,
    avgDepth: 0,
    ppo2: 0,
    ...s,
  });

  it("names the gas switched to from the switch itself and shows the engine's ppO₂ of each row", () => {
    const segments = [
      segment({ type: "descent", startTime: 0, endTime: 2.2222, endDepth: 40, gasConsumed: 180.4, ppo2: 1.05 }),
      segment({
        type: "bottom",
        startTime: 2.2222,
        endTime: 20,
        startDepth: 40,
        endDepth: 40,
        gasConsumed: 2000.5,
        ppo2: 1.05,
      }),
      segment({ type: "ascent", startTime: 20, endTime: 22.1, startDepth: 40, endDepth: 21, ppo2: 1.05 }),
      // The switch names its new gas; its ppO₂ is that gas's at the switch depth.
      segment({
        type: "gas_switch",
        startTime: 26.6,
        endTime: 27.6,
        startDepth: 21,
        endDepth: 21,
        toGasId: "ean50",
        toGasName: "EAN50",
        ppo2: 1.55,
      }),
      segment({ type: "gas_switch", startTime: 40, endTime: 41, startDepth: 6, endDepth: 6, ppo2: 0.8 }),
      segment({
        type: "deco_stop",
        startTime: 30,
        endTime: 35.45,
        startDepth: 6,
        endDepth: 6,
        gasName: "EAN50",
        ppo2: 0.8,
      }),
      segment({ type: "deco_stop", startTime: 35.45, endTime: 38, startDepth: 3, endDepth: 3, ppo2: 0.65 }),
      segment({ type: "ascent", startTime: 38, endTime: 39, startDepth: 3, endDepth: 0, ppo2: 0.65 }),
      segment({ type: "level_change" as PlanSegment["type"], startTime: 39, endTime: 39, ppo2: 0.21 }),
    ];
    const rows = scheduleRows(segments);
    expect(rows.map((r) => r.phase)).toEqual([
      { kind: "descent" },
      { kind: "bottom" },
      { kind: "ascentTo", depth: 21 },
      { kind: "switch", from: "Air", to: "EAN50" },
      { kind: "gasSwitch" },
      { kind: "stopAt", depth: 6 },
      { kind: "stopAt", depth: 3 },
      { kind: "surface" },
      { kind: "raw", type: "level_change" },
    ]);
    expect(rows.map((r) => r.ppo2)).toEqual(segments.map((s) => s.ppo2));
    expect(rows.map((r) => r.duration)).toEqual([2.2, 17.8, 2.1, 1, 1, 5.5, 2.5, 1, 0]);
    // The run time of a row is the end of it, as in every table of the plan.
    expect(rows.map((r) => r.runtime)).toEqual([2, 20, 22, 28, 41, 35, 38, 39, 39]);
    expect([rows[0].fromDepth, rows[0].toDepth, rows[1].toDepth]).toEqual([0, 40, null]);
    // The rows round their litres one by one (180 + 2001 = 2181); the total is the engine's, rounded once.
    const plan = {
      segments,
      totalRuntime: 40,
      totalDecoTime: 9,
      decoStopTime: 8,
      decoSwitchTime: 1,
      totalGasUsed: 2180,
    };
    expect(rows.reduce((sum, r) => sum + r.gasUsed, 0)).toBe(2181);
    expect(scheduleTotals(plan, rows)).toEqual({
      decoStopTime: 8,
      runtime: 40,
      gasUsed: 2180,
      descent: 2.2,
      bottom: 17.8,
    });
  });

  it("shows a rebreather loop's real ppO₂, not its setpoint", () => {
    const [row] = scheduleRows([
      segment({ startDepth: 60, endDepth: 60, setpoint: 1.3, equivalentO2: 21, ppo2: 1.47 }),
    ]);
    expect(row).toMatchObject({ ppo2: 1.47, setpoint: 1.3, equivalentO2: 21 });
  });

  it.each([
    ["Air", "#3b82f6"],
    ["OXYGEN", "#ef4444"],
    ["EAN80", "#f97316"],
    ["EAN50", "#eab308"],
    ["ean32", "#22c55e"],
    ["Tx18/45", "#8b5cf6"],
    ["Heliox", "#6366f1"],
  ])("gas pill of %s is %s", (name, color) => expect(gasPillColor(name)).toBe(color));
});

describe("decompression explanation", () => {
  it("gives GF Low at the first stop rising towards GF High", () => {
    const stops = [9, 6, 3].map((depth) => ({ depth, duration: 1, gasId: "", gasName: "Air", runTime: 0 }));
    expect(gfAtStops(stops, 30, 70)).toEqual([30, 43, 57]);
    expect(gfAtStops([], 30, 70)).toEqual([]);
  });
});

describe("emergency analysis figures", () => {
  const status = (s: Partial<EmergencyTankStatus>): EmergencyTankStatus => ({
    tankId: "x",
    tankName: "X",
    gasName: "Air",
    normalUsage: 0,
    emergencyUsage: 0,
    totalNeeded: 0,
    available: 1000,
    remaining: 1000,
    isAdequate: true,
    margin: 0,
    status: "adequate",
    ...s,
  });

  it("names the lowest fill of the bottom tanks when the turn pressure cannot be reached", () => {
    const air = createGasMix(21, 0, true, false);
    const tanks = [
      createTank(air, 12, 232, 50),
      createTank(air, 12, 200, 60),
      createTank(createGasMix(50, 0, false, true), 7, 150, 40),
    ];
    expect(bottomFillPressure(tanks)).toBe(200);
    expect(bottomFillPressure([tanks[2]])).toBe(0);
  });

  it("orders used tanks as the plan lists them, the combined bottom entry first", () => {
    const tanks = ["a", "b", "c"].map((id) => ({ ...createTank(createGasMix(21, 0, true, false), 12, 200, 50), id }));
    const rows = emergencyTankRows(
      [
        status({ tankId: "c", normalUsage: 5 }),
        status({ tankId: "a", normalUsage: 0, emergencyUsage: 0 }),
        status({ tankId: "b", emergencyUsage: 3 }),
        status({ tankId: "bottom-gas-combined", normalUsage: 9 }),
      ],
      tanks,
    );
    expect(rows.map((r) => r.tankId)).toEqual(["bottom-gas-combined", "b", "c"]);
  });

  it("splits each bar into normal, emergency and remaining parts", () => {
    expect(emergencyBar(status({ normalUsage: 500, emergencyUsage: 300, remaining: 200 }))).toEqual({
      normal: 50,
      emergencyStart: 50,
      emergency: 30,
      remainingStart: 80,
      remaining: 20,
    });
    const over = emergencyBar(status({ normalUsage: 800, emergencyUsage: 600, remaining: -400 }));
    expect(over).toMatchObject({ normal: 80, emergency: 20, remainingStart: 100, remaining: 0 });
    expect(emergencyBar(status({ available: 0, normalUsage: 10, remaining: -10 }))).toMatchObject({
      normal: 0,
      remaining: 0,
    });
  });
});

describe("bailout figures", () => {
  const req = (isAdequate: boolean) => ({
    tankId: "t",
    tankName: "T",
    gasName: "Air",
    litersNeeded: 1,
    litersAvailable: 2,
    isAdequate,
  });
  const result = (isAdequate: boolean, reqs: boolean[], status?: BailoutResult["status"]): BailoutResult => ({
    isAdequate,
    status: status as BailoutResult["status"],
    ocPlanResult: null,
    gasRequirements: reqs.map(req),
    warnings: [],
    totalBailoutRuntime: 0,
    totalBailoutDecoTime: 0,
  });

  it.each([
    [true, [true], "adequate", "adequate"],
    // One tank short is not "marginal": the badge is the engine's status, which agrees with its messages.
    [false, [true, false], "insufficient", "insufficient"],
    [false, [], "insufficient", "insufficient"],
    [false, [false], undefined, "insufficient"],
  ] as const)("adequate %s with requirements %j and status %s shows %s", (isAdequate, reqs, status, state) => {
    expect(bailoutState(result(isAdequate, [...reqs], status))).toBe(state);
  });

  it.each([
    [579, 1650, 35],
    [1978, 1050, 100],
    [10, 0, 100],
  ])("needing %s L of %s L fills %s %%", (needed, available, fill) =>
    expect(requirementFill(needed, available)).toBe(fill),
  );
});
