// Unit buttons and the measurement preference rewrite what was typed; these cases pin the rounding
// of each field group and that a round trip gives back the typed figures.
import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../test/engine";
import { gasCalculatorReducer, initialGasCalculator } from "./gasCalculator/useGasCalculator";
import { gradientFactorsReducer, initialGradientFactors } from "./gradientFactors/useGradientFactors";
import { nitroxReducer, EMPTY_NITROX } from "./blending/useNitroxBlend";
import { initialRockBottom, rockBottomOf, rockBottomReducer } from "./rockBottom/useRockBottom";
import { initialSac, sacReducer, type SacDraft } from "./sac/useSacCalculator";
import { initialSuccessiveDives, successiveDivesReducer } from "./successiveDives/useSuccessiveDives";

beforeAll(async () => {
  await loadTestEngine();
});

const sac = (changes: Partial<SacDraft>) => ({ ...initialSac("metric"), ...changes });

describe("SAC unit buttons", () => {
  it.each([
    // field group, typed state, switched state
    [
      "pressures, whole numbers, together",
      { startPressure: "200", endPressure: "50" },
      { pressureUnit: "psi", startPressure: "2901", endPressure: "725" },
    ],
    ["volume, one decimal", { volume: "80" }, { volumeUnit: "cuft", volume: "2.8" }],
    ["depth, one decimal", { depth: "20" }, { depthUnit: "feet", depth: "65.6" }],
  ] as const)("%s", (_, typed, switched) => {
    const start = sac(typed);
    const action =
      "pressureUnit" in switched
        ? ({ type: "pressureUnit", unit: "psi" } as const)
        : "volumeUnit" in switched
          ? ({ type: "volumeUnit", unit: "cuft" } as const)
          : ({ type: "depthUnit", unit: "feet" } as const);
    const there = sacReducer(start, action);
    expect(there).toMatchObject(switched);
    const back =
      action.type === "pressureUnit"
        ? sacReducer(there, { type: "pressureUnit", unit: "bar" })
        : action.type === "volumeUnit"
          ? sacReducer(there, { type: "volumeUnit", unit: "liters" })
          : sacReducer(there, { type: "depthUnit", unit: "meters" });
    // 2.8 cuft is 79.3 L and 65.6 ft is 20.0 m: one-decimal texts come back to the nearest tenth.
    const expected = { startPressure: "200", endPressure: "50", volume: "79.3", depth: "20.0" };
    for (const key of Object.keys(typed) as (keyof typeof expected)[]) expect(back[key]).toBe(expected[key]);
  });

  it("an imperial preference moves every group at once and leaves texts without a number alone", () => {
    const start = sac({ volume: "12", depth: "-", startPressure: "200", endPressure: "" });
    expect(sacReducer(start, { type: "followSystem", system: "imperial" })).toMatchObject({
      volumeUnit: "cuft",
      volume: "0.4",
      depthUnit: "feet",
      depth: "-",
      pressureUnit: "psi",
      startPressure: "2901",
      endPressure: "",
    });
  });
});

describe("depth unit buttons of the other tools", () => {
  it("rock bottom moves the maximum depth and the stop depth together, to whole numbers", () => {
    const typed = { ...initialRockBottom("metric"), maxDepth: "30", stopDepth: "5", ascentRate: "9" };
    const feet = rockBottomReducer(typed, { type: "depthUnit", unit: "feet" });
    expect(feet).toMatchObject({ depthUnit: "feet", maxDepth: "98", stopDepth: "16", ascentRate: "9" });
    const imperial = rockBottomReducer(typed, { type: "followSystem", system: "imperial" });
    expect(imperial).toMatchObject({ maxDepth: "98", stopDepth: "16", ascentRateUnit: "fpm", ascentRate: "30" });
  });

  it("rock bottom's safety stop comes on with the usual 5 m (16 ft) for 3 minutes, and counts at once", () => {
    for (const [system, depth] of [
      ["metric", "5"],
      ["imperial", "16"],
    ] as const) {
      const draft = initialRockBottom(system);
      expect([draft.safetyStop, draft.stopDepth, draft.stopDuration]).toEqual([true, depth, "3"]);
      const cleared = { ...draft, safetyStop: false, stopDepth: "", stopDuration: "" };
      const on = rockBottomReducer(cleared, { type: "safetyStop", on: true });
      expect([on.stopDepth, on.stopDuration]).toEqual([depth, "3"]);
      const typed = rockBottomReducer({ ...cleared, stopDepth: "6" }, { type: "safetyStop", on: true });
      expect([typed.stopDepth, typed.stopDuration]).toEqual(["6", "3"]);
    }
    const dive = { ...initialRockBottom("metric"), maxDepth: "30", tankVolume: "12", sacRate: "20", ascentRate: "9" };
    const withStop = rockBottomOf(dive)!;
    const without = rockBottomOf({ ...dive, safetyStop: false })!;
    expect(withStop.gasLiters).toBeGreaterThan(without.gasLiters);
  });

  it("the gas calculator switches one field; a preference change switches the others", () => {
    let state = initialGasCalculator("metric");
    state = gasCalculatorReducer(state, { type: "depth", panel: "ead", text: "30" });
    state = gasCalculatorReducer(state, { type: "depth", panel: "end", text: "40" });
    state = gasCalculatorReducer(state, { type: "switchDepthUnit", panel: "ead" });
    expect(state.depths.ead).toEqual({ unit: "feet", text: "98.4" });
    state = gasCalculatorReducer(state, { type: "followSystem", system: "imperial" });
    expect(state.depths.ead).toEqual({ unit: "feet", text: "98.4" });
    expect(state.depths.end).toEqual({ unit: "feet", text: "131.2" });
    expect(state.depths.bestMix).toEqual({ unit: "feet", text: "" });
  });

  it("the no-decompression tool converts to one decimal", () => {
    const state = { ...initialGradientFactors("imperial"), depthText: "98.4" };
    expect(gradientFactorsReducer(state, { type: "switchDepthUnit" })).toMatchObject({
      depthUnit: "meters",
      depthText: "30.0",
    });
  });

  it("successive dives keep metres and show whole feet", () => {
    let state = initialSuccessiveDives("meters");
    state = successiveDivesReducer(state, { type: "depth", index: 0, text: "18" });
    state = successiveDivesReducer(state, { type: "depthUnit", unit: "feet" });
    expect(state.dives[0]).toMatchObject({ depth: 18, depthText: "59" });
    state = successiveDivesReducer(state, { type: "depthUnit", unit: "meters" });
    expect(state.dives[0]).toMatchObject({ depth: 18, depthText: "18" });
  });

  it("a change of pressure unit rewrites the blending pressures as whole numbers", () => {
    const typed = { ...EMPTY_NITROX, currentPressure: "50", targetPressure: "2900" };
    expect(nitroxReducer(typed, { type: "pressureUnit", unit: "psi" }).currentPressure).toBe("725");
    expect(nitroxReducer(typed, { type: "pressureUnit", unit: "bar" }).targetPressure).toBe("200");
  });
});
