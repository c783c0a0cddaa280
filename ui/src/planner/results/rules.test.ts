import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import i18next from "../../i18n";
import { createGasMix, createTank } from "../../engine/engine";
import type { EmergencyAnalysis, EmergencyTankStatus, PlanMessage, PlanSegment } from "../../engine/types";
import { gfAtStops } from "./DecoExplanationDialog";
import { bottomTankFigures, emergencyBar, emergencyState, emergencyTankRows } from "./emergency";
import { gasPillColor } from "./format";
import { showMessage } from "./messages";
import { cnsTileLevel, densityTileLevel, endTileLevel, otuTileLevel, ppo2TileLevel } from "./safety";
import { scheduleRows, scheduleTotals } from "./schedule";
import { turnPressure } from "../../engine/engine";
import { bailoutState, requirementFill } from "./BailoutPanel";

beforeAll(async () => {
  await loadTestEngine();
});

const t = (key: string, values?: Record<string, unknown>) => i18next.t(key, values ?? {});
const msg = (code: string, message: string, details?: string): PlanMessage => ({
  type: "error",
  code,
  message,
  details,
});

describe("plan messages", () => {
  it.each([
    [
      msg("INSUFFICIENT_GAS", "Insufficient gas in Back Gas (2×12L)", "Missing 312L (reserve: 1200L)"),
      "Insufficient gas in Back Gas (2×12L)",
      "Missing 312L (reserve: 1200L)",
    ],
    [
      msg("CNS_EXCEEDED", "CNS oxygen toxicity limit exceeded", "CNS = 104%"),
      "CNS oxygen toxicity limit exceeded",
      "CNS = 104%",
    ],
    [
      msg("CNS_WARNING", "CNS oxygen toxicity at 85% is approaching 100% limit"),
      "CNS oxygen toxicity is high",
      undefined,
    ],
    [
      msg("PPO2_EXCEEDED", "Maximum PPO2 exceeded safe limits", "Max PPO2 = 1.62 bar"),
      "Maximum PPO2 exceeded safe limits",
      "Max PPO2 = 1.62 bar",
    ],
    [
      msg("ccr_setpoint_too_high", "High setpoint 1.7 exceeds maximum safe PPO2 of 1.6"),
      "High setpoint exceeds maximum safe PPO₂ of 1.6",
      undefined,
    ],
    [
      msg("UNSAFE_BOTTOM_GAS", "Bottom gas EAN32 is not safe at 40m", "Oxygen toxicity risk: PPO2 = 1.60 bar (> 1.4)"),
      "Bottom gas EAN32 is not safe at 40m",
      "Oxygen toxicity risk: PPO2 = 1.60 bar (> 1.4)",
    ],
    [
      msg("BAILOUT_INSUFFICIENT_GAS", "Insufficient bailout gas: Stage EAN50", "Need 1978L, have 1050L"),
      "Insufficient bailout gas: Stage EAN50",
      "Need 1978L, have 1050L",
    ],
  ])("%# shows the catalogue text in English as the engine words it", (message, text, details) => {
    expect(showMessage(message, t)).toEqual({ code: message.code, text, details });
  });

  it("translates the text by code, the tank words and the details, keeping the engine's digits", async () => {
    await i18next.changeLanguage("de");
    const shown = showMessage(
      msg("INSUFFICIENT_GAS", "Insufficient gas in Back Gas (2×12L)", "Missing 312L (reserve: 1200L)"),
      t,
    );
    expect(shown.text).toBe("Zu wenig Gas in Rückengas (2×12L)");
    expect(shown.details).toBe("Es fehlen 312 L (Reserve: 1200 L)");
    const ppo2 = showMessage(msg("PPO2_EXCEEDED", "Maximum PPO2 exceeded safe limits", "Max PPO2 = 1.75 bar"), t);
    expect(ppo2.details).toBe("Max. PPO2 = 1.75 bar");
    const bailout = showMessage(
      msg("BAILOUT_INSUFFICIENT_GAS", "Insufficient bailout gas: Bailout Stage", "Need 1978L, have 1050L"),
      t,
      true,
    );
    expect(bailout.text).toBe("Zu wenig Bailout-Gas: Bailout Stage");
    await i18next.changeLanguage("en");
  });

  it.each([
    ["INSUFFICIENT_GAS", "Missing about 300 litres"],
    ["INSUFFICIENT_GAS", "Missing 312L (reserve: 1200L) extra"],
    ["CNS_HIGH", "CNS=85%"],
    ["PPO2_EXCEEDED", "Max PPO2 = 2 bar"],
    ["BAILOUT_INSUFFICIENT_GAS", "Need 1978 L, have 1050 L"],
  ])("%s details of another form (%s) are shown unchanged, also in another language", async (code, details) => {
    await i18next.changeLanguage("fr");
    expect(showMessage(msg(code, "Insufficient gas in X: Y", details), t).details).toBe(details);
    await i18next.changeLanguage("en");
  });

  it("keeps the engine's text when a tank message lacks the expected wording", () => {
    expect(showMessage(msg("INSUFFICIENT_GAS", "Gas short", "Missing 1L (reserve: 2L)"), t).text).toBe("Gas short");
  });
});

describe("safety tile levels (strict comparisons)", () => {
  it.each([
    [80, "ok"],
    [81, "warning"],
    [100, "warning"],
    [101, "danger"],
  ])("CNS %s%% is %s", (value, level) => expect(cnsTileLevel(value)).toBe(level));

  it.each([
    [240, "ok"],
    [241, "warning"],
    [300, "warning"],
    [301, "danger"],
  ])("OTU %s is %s", (value, level) => expect(otuTileLevel(value)).toBe(level));

  it.each([
    [30, "ok"],
    [30.01, "warning"],
    [35, "warning"],
    [40, "warning"],
    [40.01, "danger"],
  ])("END %s m is %s", (value, level) => expect(endTileLevel(value)).toBe(level));

  it.each([
    [5.2, "ok"],
    [5.21, "warning"],
    [6.2, "warning"],
    [6.21, "danger"],
  ])("gas density %s g/L is %s", (value, level) => expect(densityTileLevel(value)).toBe(level));

  it.each([
    [1.4, 0, "ok"],
    [1.45, 0, "warning"],
    [1.6, 0, "warning"],
    [1.61, 0, "danger"],
    [1.05, 1.6, "ok"],
    [1.05, 1.61, "warning"],
    [1.05, 1.8, "warning"],
    [1.05, 1.81, "danger"],
  ])("ppO₂ bottom %s, deco %s against 1.4/1.6 is %s", (bottom, deco, level) =>
    expect(ppo2TileLevel(bottom, deco, 1.4, 1.6)).toBe(level),
  );
});

describe("runtime table rows", () => {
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
    ...s,
  });

  it("computes the quick ppO₂, phase texts, durations and totals", () => {
    const air = createTank({ ...createGasMix(21, 0, true, false), id: "air" }, 12, 200, 50, "Back Gas");
    const ean50 = createTank({ ...createGasMix(50, 0, false, true), id: "ean50" }, 7, 200, 50, "Stage");
    const switches = [
      { depth: 21, time: 26, fromGasId: "air", fromGasName: "Air", toGasId: "ean50", toGasName: "EAN50" },
    ];
    const rows = scheduleRows(
      [
        segment({ type: "descent", startTime: 0, endTime: 2.2222, endDepth: 40, gasConsumed: 180.4 }),
        segment({ type: "bottom", startTime: 2.2222, endTime: 20, startDepth: 40, endDepth: 40, gasConsumed: 2000.5 }),
        segment({ type: "ascent", startTime: 20, endTime: 22.1, startDepth: 40, endDepth: 21 }),
        segment({ type: "gas_switch", startTime: 26.6, endTime: 27.6, startDepth: 21.8, endDepth: 21.8 }),
        segment({ type: "gas_switch", startTime: 40, endTime: 41, startDepth: 6, endDepth: 6 }),
        segment({
          type: "deco_stop",
          startTime: 30,
          endTime: 35.45,
          startDepth: 6,
          endDepth: 6,
          gasId: "ean50",
          gasName: "EAN50",
        }),
        segment({ type: "deco_stop", startTime: 35.45, endTime: 38, startDepth: 3, endDepth: 3, gasId: "gone" }),
        segment({ type: "ascent", startTime: 38, endTime: 39, startDepth: 3, endDepth: 0, gasId: "ean50" }),
      ],
      [air, ean50],
      switches,
    );
    expect(rows.map((r) => r.phase)).toEqual([
      { kind: "descent" },
      { kind: "bottom" },
      { kind: "ascentTo", depth: 21 },
      { kind: "switch", from: "Air", to: "EAN50" },
      { kind: "gasSwitch" },
      { kind: "stopAt", depth: 6 },
      { kind: "stopAt", depth: 3 },
      { kind: "surface" },
    ]);
    // Descent at its end depth, other types at their start depth; an unknown gas counts as 21 %.
    expect(rows.map((r) => r.ppo2)).toEqual([1.05, 1.05, 1.05, 0.67, 0.34, 0.8, 0.27, 0.65]);
    expect(rows.map((r) => r.duration)).toEqual([2.2, 17.8, 2.1, 1, 1, 5.5, 2.5, 1]);
    expect(rows.map((r) => [r.fromDepth, r.toDepth])[0]).toEqual([0, 40]);
    expect(rows[1].toDepth).toBeNull();
    expect(scheduleTotals(rows)).toEqual({ decoTime: 8, runtime: 39, gasUsed: 2181, descent: 2.2, bottom: 17.8 });
  });

  it("takes the setpoint as ppO₂ and the equivalent O₂ in setpoint mode", () => {
    const [row] = scheduleRows([segment({ startDepth: 30, setpoint: 1.3, equivalentO2: 32.5 })], [], []);
    expect(row).toMatchObject({ ppo2: 1.3, o2Percent: 32.5, setpoint: 1.3 });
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

  it("suggests the turn pressure from the bottom tanks' volume and lowest reserve", () => {
    const air = createGasMix(21, 0, true, false);
    const tanks = [
      createTank(air, 12, 200, 50),
      createTank(air, 12, 200, 60),
      createTank(createGasMix(50, 0, false, true), 7, 200, 40),
    ];
    const bottom = bottomTankFigures(tanks);
    expect(bottom).toEqual({ volume: 24, reserve: 50 });
    expect(turnPressure(1200, bottom!.volume, bottom!.reserve)).toBe(150);
    expect(bottomTankFigures([tanks[2]])).toBeNull();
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

  it.each([
    [false, ["adequate"], "insufficient"],
    [true, ["adequate", "marginal"], "marginal"],
    [true, ["adequate"], "adequate"],
  ] as const)("adequate %s with statuses %j is %s", (isAdequate, statuses, state) => {
    const analysis: EmergencyAnalysis = {
      isEnabled: true,
      isAdequate,
      totalGasNeeded: 0,
      emergencyAscentTime: 0,
      segments: [],
      tankStatus: statuses.map((s) => status({ status: s })),
    };
    expect(emergencyState(analysis)).toBe(state);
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
  const result = (isAdequate: boolean, reqs: boolean[]) => ({
    isAdequate,
    gasRequirements: reqs.map(req),
    warnings: [],
    totalBailoutRuntime: 0,
    totalBailoutDecoTime: 0,
  });

  it.each([
    [true, [true], "adequate"],
    [false, [false, false], "insufficient"],
    [false, [], "insufficient"],
    [false, [true, false], "marginal"],
  ])("adequate %s with requirements %j is %s", (isAdequate, reqs, state) => {
    expect(bailoutState(result(isAdequate, reqs))).toBe(state);
  });

  it.each([
    [579, 1650, 35],
    [1978, 1050, 100],
    [10, 0, 100],
  ])("needing %s L of %s L fills %s %%", (needed, available, fill) =>
    expect(requirementFill(needed, available)).toBe(fill),
  );
});
