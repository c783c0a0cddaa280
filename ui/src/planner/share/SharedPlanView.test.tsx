import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import { calculatePlanWithBailout, createGasMix, createTank, defaultPlannerSettings } from "../../engine/engine";
import type { DivePlanInput } from "../../engine/types";
import { planSharedDocument } from "./SharedPlanView";

beforeAll(async () => {
  await loadTestEngine();
});

describe("the shared view plans the shared dive again", () => {
  const input = (): DivePlanInput => {
    const air = createGasMix(21, 0, true, false);
    return {
      maxDepth: 40,
      bottomTime: 20,
      tanks: [
        createTank(air, 12, 200, 50, "Back Gas 1"),
        createTank(air, 12, 200, 50, "Back Gas 2"),
        createTank(createGasMix(50, 0, false, true), 11.1, 200, 50, "Stage EAN50"),
      ],
      diverProfile: defaultPlannerSettings(),
    };
  };

  it("from the engine request it holds, never from the figures stored beside it", () => {
    const request = input();
    const planned = planSharedDocument({
      name: "Stale",
      plan_input: request,
      total_deco_time: 999,
      total_runtime: 999,
      tank_consumption: [{ tank_name: "Back Gas", percent_used: 12 }],
    });
    const expected = calculatePlanWithBailout(request);
    expect(planned?.input).toEqual(request);
    expect(planned?.result.totalDecoTime).toBe(expected.totalDecoTime);
    expect(planned?.result.totalRuntime).toBe(expected.totalRuntime);
    expect(planned?.result.verdict).toEqual(expected.verdict);
  });

  it("rebuilds the request of an older share from its fields, and gives nothing for a share without a dive", () => {
    const older = planSharedDocument({
      max_depth: 30,
      bottom_time: 20,
      circuit_type: "open",
      tanks: [{ name: "Back Gas", gas: { o2: 32 }, volume: 12, start_pressure: 200, reserve_pressure: 50 }],
      total_deco_time: 999,
    });
    expect(older?.input.maxDepth).toBe(30);
    expect(older?.result.totalDecoTime).not.toBe(999);
    expect(planSharedDocument({})).toBeNull();
    expect(planSharedDocument("not a document")).toBeNull();
  });
});
