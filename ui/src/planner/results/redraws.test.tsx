// Which result panels a new result draws again: only those whose part of the result changed, once
// the planner has let the new result share every unchanged part with the one on screen.
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "@testing-library/react";
import { loadTestEngine } from "../../test/engine";
import { calculateDivePlan, createGasMix, createTank, defaultPlannerSettings } from "../../engine/engine";
import type { DivePlanInput } from "../../engine/types";
import { keepUnchanged } from "./keepUnchanged";
import { PlanResults } from "./PlanResults";

const drawn = vi.hoisted(() => ({}) as Record<string, number>);

/** Counts each drawing of a module's component, then draws it as it is. */
function counted<M extends Record<string, unknown>>(actual: M, name: keyof M & string, key: string): M {
  const Component = actual[name] as (props: object) => unknown;
  return {
    ...actual,
    [name]: (props: object) => {
      drawn[key] = (drawn[key] ?? 0) + 1;
      return Component(props);
    },
  };
}

vi.mock("./MessagesPanel", async (load) => counted(await load<Record<string, unknown>>(), "MessagesPanel", "messages"));
vi.mock("./PlanSummaryPanel", async (load) =>
  counted(await load<Record<string, unknown>>(), "PlanSummaryPanel", "summary"),
);
vi.mock("../../chart/ProfileChart", async (load) =>
  counted(await load<Record<string, unknown>>(), "ProfileChart", "chart"),
);
vi.mock("./ScheduleTable", async (load) => counted(await load<Record<string, unknown>>(), "ScheduleTable", "schedule"));
vi.mock("./GasConsumptionPanel", async (load) =>
  counted(await load<Record<string, unknown>>(), "GasConsumptionPanel", "gas"),
);
vi.mock("./EmergencyPanel", async (load) =>
  counted(await load<Record<string, unknown>>(), "EmergencyPanel", "emergency"),
);

beforeAll(loadTestEngine);
beforeEach(() => {
  for (const key of Object.keys(drawn)) delete drawn[key];
});

// The planner's tanks keep their gases (and ids) from one computation to the next.
let tanks: DivePlanInput["tanks"] = [];
beforeAll(() => {
  const air = createGasMix(21, 0, true, false);
  tanks = [
    createTank(air, 12, 200, 50, "Back Gas 1"),
    createTank(air, 12, 200, 50, "Back Gas 2"),
    createTank(createGasMix(50, 0, false, true), 7, 200, 50, "Stage EAN50"),
  ];
});

function input(changes: Partial<DivePlanInput> = {}, stressFactor = 2): DivePlanInput {
  return {
    maxDepth: 40,
    bottomTime: 20,
    tanks,
    diverProfile: { ...defaultPlannerSettings(), emergencyAnalysisEnabled: true, emergencyStressFactor: stressFactor },
    ...changes,
  };
}

const onStressFactorChange = () => undefined;
const PANELS = ["messages", "summary", "chart", "schedule", "gas", "emergency"];

describe("a new result draws again only the panels whose part changed", () => {
  it.each([
    ["the same plan computed again", () => input(), 2, []],
    // The emergency analysis and the verdict (shown in the summary) change; nothing else.
    ["a higher stress factor", () => input({}, 3), 3, ["summary", "emergency"]],
    // Every figure changes, but no message is added or dropped.
    ["one minute longer", () => input({ bottomTime: 21 }), 2, PANELS.filter((p) => p !== "messages")],
  ])("%s", (_label, next, stressFactor, redrawn) => {
    const first = input();
    const before = { input: first, result: calculateDivePlan(first) };
    const view = (shown: typeof before, stress: number) => (
      <PlanResults
        input={shown.input}
        result={shown.result}
        depthUnit="meters"
        stressFactor={stress}
        onStressFactorChange={onStressFactorChange}
      />
    );
    const { rerender } = render(view(before, 2));
    for (const panel of PANELS) expect(drawn[panel], panel).toBeGreaterThan(0);
    const once = { ...drawn };
    const changed = next();
    const after = keepUnchanged(before, { input: changed, result: calculateDivePlan(changed) });
    rerender(view(after, stressFactor));
    const again = PANELS.filter((panel) => (drawn[panel] ?? 0) > (once[panel] ?? 0));
    expect(again).toEqual(redrawn);
  });
});
