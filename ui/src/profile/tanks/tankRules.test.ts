import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import type { PlanListEntry, SavedTank } from "../../account/client/types";
import { planSummary } from "../plans/planRules";
import {
  clampedVolume,
  clampedWhole,
  NEW_TANK,
  tankGasName,
  tankMod,
  tankSummary,
  totalGas,
  volumeSavable,
} from "./tankRules";

beforeAll(loadTestEngine);

describe("saved-tank dialog rules", () => {
  it.each([
    // text, min, max, value
    ["", 1, 100, 1],
    ["150", 1, 100, 100],
    ["32", 1, 100, 32],
    ["abc", 0, 99, 0],
    ["-5", 0, 99, 0],
    ["45", 50, Infinity, 50],
    ["400", 50, Infinity, 400], // typed pressures have no upper clamp
  ])("whole %j in %d..%d → %d", (text, min, max, value) => {
    expect(clampedWhole(text, min, max)).toBe(value);
  });

  it.each([
    ["", 1],
    ["0.5", 1],
    ["11,1", 11.1],
    ["35", 35],
  ])("volume %j → %d", (text, value) => expect(clampedVolume(text)).toBe(value));

  it.each([
    [30, true],
    [11.1, true],
    [35, false],
    [12.25, false],
    [1, true],
  ])("volume %d can be saved: %s", (volume, ok) => expect(volumeSavable(volume)).toBe(ok));

  it("gas names and MODs: oxygen in the dialog, O₂ in the list", () => {
    expect([tankGasName(100, 0, "dialog"), tankMod(100, true)]).toEqual(["Oxygen", 6]);
    expect(tankGasName(100, 0, "list")).toBe("O₂");
    expect([tankGasName(21, 0, "dialog"), tankMod(21, false)]).toEqual(["Air", 56]);
    expect(tankMod(50, true)).toBe(22);
    expect(tankGasName(21, 35, "list")).toBe("Tx21/35");
  });

  it("total gas of two 12 L at 232 bar, and the row summary with and without a count", () => {
    expect(totalGas(12, 232, 2)).toEqual({ total: 5568, each: 2784 });
    const tank = { ...NEW_TANK, id: 1, o2: 32, volume: 12, start_pressure: 232 } as SavedTank;
    expect(tankSummary({ ...tank, tank_count: 2 })).toBe("EAN32 • 2×12L • 232bar");
    expect(tankSummary(tank)).toBe("EAN32 • 12L • 232bar");
  });
});

it("plan row summary rounds halves up and shows metres", () => {
  const plan = { id: 1, name: "x", folder_id: null, max_depth: 39.5, bottom_time: 20, total_runtime: 61.4 };
  expect(planSummary(plan as PlanListEntry, "total")).toBe("40m • 20min • 61min total");
});
