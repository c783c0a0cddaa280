import { beforeAll, describe, expect, it } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { loadTestEngine } from "../../test/engine";
import { calculateDivePlan, createGasMix, createTank, defaultPlannerSettings } from "../../engine/engine";
import type { DivePlanInput } from "../../engine/types";
import { ContingenciesPanel } from "./ContingenciesPanel";
import { ContingencyReport } from "./ContingencyReport";

beforeAll(async () => {
  await loadTestEngine();
});

function trimixSixty(): DivePlanInput {
  return {
    maxDepth: 60,
    bottomTime: 20,
    tanks: [
      createTank(createGasMix(18, 45, true, false), 24, 232, 50, "Back Gas"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11, 200, 50),
      createTank(createGasMix(100, 0, false, true, 1.6), 7, 200, 50),
    ],
    diverProfile: defaultPlannerSettings(),
  };
}

describe("ContingenciesPanel", () => {
  it("opens on demand to six variants whose runtimes are the plans made by hand, and shows one schedule", () => {
    const input = trimixSixty();
    render(<ContingenciesPanel input={input} depthUnit="meters" />);
    expect(screen.queryByTestId("contingencies-table")).toBeNull();

    fireEvent.click(screen.getByTestId("contingencies-toggle"));
    const rows = screen.getAllByTestId("contingency-row");
    expect(rows.map((r) => r.dataset.kind)).toEqual([
      "plan",
      "deeper",
      "longer",
      "deeperLonger",
      "lostGas",
      "lostGas",
      "halfTime",
    ]);
    const byHand: DivePlanInput[] = [
      input,
      { ...input, maxDepth: 65 },
      { ...input, bottomTime: 25 },
      { ...input, maxDepth: 65, bottomTime: 25 },
      { ...input, tanks: [input.tanks[0], input.tanks[2]] },
      { ...input, tanks: [input.tanks[0], input.tanks[1]] },
      { ...input, bottomTime: 10 },
    ];
    byHand.forEach((changed, i) => {
      const runtime = within(rows[i]).getByTestId("contingency-runtime").textContent;
      expect(runtime).toBe(`${calculateDivePlan(changed).totalRuntime} min`);
    });
    expect(within(rows[4]).getByRole("rowheader").textContent).toContain("Lost EAN50");

    fireEvent.click(within(rows[5]).getByRole("button"));
    const detail = screen.getByTestId("contingency-detail");
    expect(detail.textContent).toContain("Lost Oxygen");
    fireEvent.click(within(rows[5]).getByRole("button"));
    expect(screen.queryByTestId("contingency-detail")).toBeNull();
  });

  it("reports the same variants with their stops for the wet notes", () => {
    const input = trimixSixty();
    render(<ContingencyReport input={input} depthUnit="meters" />);
    const section = screen.getByTestId("report-contingencies");
    expect(within(section).getAllByRole("row")).toHaveLength(8);
    const lost = calculateDivePlan({ ...input, tanks: [input.tanks[0], input.tanks[1]] });
    const stops = lost.decoStops.map((s) => `${s.depth} m ${s.duration} min`).join(", ");
    expect(section.textContent).toContain(`Lost Oxygen: ${stops} → ${lost.totalRuntime} min`);
  });
});
