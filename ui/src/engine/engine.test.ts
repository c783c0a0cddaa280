// The typed wrapper against the real WebAssembly engine (build/wasm, made by engine/wasm/build.sh).
import { beforeAll, describe, expect, it } from "vitest";

import * as engine from "./engine";
import type { SuccessiveDive } from "./engine";
import { loadTestEngine } from "../test/engine";

beforeAll(loadTestEngine);

describe("engine wrapper", () => {
  it("answers synchronously with typed records once loaded", () => {
    expect(engine.isEngineLoaded()).toBe(true);
    expect(engine.engineFunctionNames()).toEqual(
      expect.arrayContaining(["calculateDivePlan", "calculateMod", "analyzeSuccessiveDives"]),
    );
    const cases: [string, () => unknown, unknown][] = [
      ["MOD", () => engine.calculateMod(32, 1.4).metersText, "33.8"],
      ["MOD, empty oxygen", () => engine.calculateMod(null, 1.4).isValid, false],
      ["best mix", () => engine.calculateBestMix(56, "meters", 1.4).labelText, "AIR"],
      ["END", () => engine.calculateEnd(60, "meters", 18, 45, false).metersText, "22.8"],
      [
        "SAC band",
        () =>
          engine.calculateSac({ tankVolume: 12, startPressure: 200, endPressure: 50, averageDepth: 20, diveTime: 50 })
            .band,
        "excellent",
      ],
      ["nitrox", () => engine.computeNitroxBlend(150, 50, 200, 32).error, "cannotAchieveWithCurrentGas"],
      ["conversion", () => engine.convertUnit("volume", "toMetric", 80).text, "2265.35"],
      ["display", () => engine.formatDisplayFixed(1.005, 2), "1.00"],
      [
        "NDL minutes",
        () => engine.estimateNoDecoLimit(12, 85, 21),
        {
          unlimited: false,
          minutes: 138,
          basis: { model: "closedForm", descent: "notCounted", gradientFactor: 85, waterVapour: false },
        },
      ],
      ["NDL unlimited", () => engine.estimateNoDecoLimit(5, 85, 21)?.minutes, null],
      ["NDL no result", () => engine.estimateNoDecoLimit(null, 85, 21), null],
    ];
    for (const [name, run, expected] of cases) expect(run(), name).toEqual(expected);
  });

  it("analyses successive dives with empty values as null", () => {
    const air = engine.createGasMix(21, 0, true, false, 1.4);
    const dives: SuccessiveDive[] = [
      { id: "a", depth: 18, duration: 20, gas: air },
      { id: "b", depth: 18, duration: 20, gas: air },
    ];
    const analysis = engine.analyzeSuccessiveDives(dives, [{ id: "i", minutes: null }]);
    expect(analysis.mode).toBe("suggest_interval");
    expect(analysis.suggestions?.[0]).toMatchObject({ type: "interval", rawValue: 13, suggestedValue: 25 });
    expect(analysis.dives[1].ndlAvailable).toEqual({ unlimited: false, minutes: 24 });
    expect(analysis.intervals).toEqual([25]);
  });

  it("plans a rebreather dive through calculateDivePlan", () => {
    const diluent = engine.createGasMix(21, 0, true, false);
    const oxygen = engine.createGasMix(100, 0, false, false);
    const plan = engine.calculateDivePlan({
      maxDepth: 40,
      bottomTime: 30,
      tanks: [],
      diverProfile: {},
      circuitType: "closed",
      ccrConfig: {
        setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
        diluent,
        diluentTank: engine.createTank(diluent, 3, 200, 50, "Diluent"),
        o2Tank: engine.createTank(oxygen, 3, 200, 50, "O₂ Supply"),
        metabolicRate: 0.85,
      },
    });
    expect(plan.isValid).toBe(true);
    expect(plan.totalRuntime).toBe(62);
    expect(plan.decoStops.map((s) => [s.depth, s.duration])).toEqual([
      [18, 1],
      [15, 1],
      [12, 2],
      [9, 3],
      [6, 4],
      [3, 9],
    ]);
    expect(plan.ccrMetrics?.equivalentO2AtMaxDepth).toBe(26);
  });

  it("formats for display exactly as the call entries do, on halves, signs, large and tiny values", () => {
    const values = [1.005, 2.675, 0.125, -0.5, -1.005, 2.5, 1e-7, 123456789.125, 1e21, 0.1 + 0.2, 40, 0];
    for (const value of values)
      for (const decimals of [0, 1, 2, 3, 20]) {
        const args = { value, decimals };
        expect(engine.formatDisplayFixed(value, decimals), `fixed ${value} ${decimals}`).toBe(
          engine.callEngine<string>("formatDisplayFixed", args),
        );
        expect(engine.formatDisplayTrimmed(value, decimals), `trimmed ${value} ${decimals}`).toBe(
          engine.callEngine<string>("formatDisplayTrimmed", args),
        );
      }
  });

  it("throws an EngineError with the engine's code for refused arguments", () => {
    const refused = [
      () => engine.callEngine("noSuchFunction"),
      () => engine.formatDisplayFixed(1, 99),
      () => engine.loopPpo2(10, 0, { o2: 21 }),
    ];
    const codes = refused.map((run) => {
      try {
        run();
        return "none";
      } catch (error) {
        expect(error).toBeInstanceOf(engine.EngineError);
        return (error as engine.EngineError).code;
      }
    });
    expect(codes).toEqual(["unknown_function", "invalid_argument", "invalid_argument"]);
  });
});
