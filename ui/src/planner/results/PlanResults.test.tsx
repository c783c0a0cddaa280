import { beforeAll, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { loadTestEngine } from "../../test/engine";
import {
  calculateBailoutPlan,
  calculateDivePlan,
  createGasMix,
  createTank,
  defaultPlannerSettings,
} from "../../engine/engine";
import type { DivePlanInput } from "../../engine/types";
import { PlanKeyFigures, PlanResults } from ".";

beforeAll(async () => {
  await loadTestEngine();
});

function openCircuit(withStage: boolean, volume = 12): DivePlanInput {
  const air = createGasMix(21, 0, true, false);
  const tanks = [createTank(air, volume, 200, 50, "Back Gas 1"), createTank(air, volume, 200, 50, "Back Gas 2")];
  if (withStage) tanks.push(createTank(createGasMix(50, 0, false, true), 7, 200, 50, "Stage EAN50"));
  return { maxDepth: 40, bottomTime: 20, tanks, diverProfile: defaultPlannerSettings() };
}

function show(input: DivePlanInput, depthUnit: "meters" | "feet" = "meters", onStress = vi.fn()) {
  const result = calculateDivePlan(input);
  render(
    <PlanResults
      input={input}
      result={result}
      depthUnit={depthUnit}
      stressFactor={2}
      onStressFactorChange={onStress}
    />,
  );
  return result;
}

describe("PlanResults", () => {
  it("shows only the messages of an invalid plan", () => {
    const input = openCircuit(false, 12);
    input.tanks = input.tanks.slice(0, 1);
    const result = show(input);
    expect(result.isValid).toBe(false);
    const errors = screen.getByTestId("plan-errors");
    expect(within(errors).getByText("Insufficient gas in Back Gas")).toBeTruthy();
    expect(within(errors).getByText(/^Missing \d+L \(reserve: 600L\)$/)).toBeTruthy();
    for (const id of ["plan-summary", "profile-card", "schedule-table", "gas-consumption", "emergency-panel"]) {
      expect(screen.queryByTestId(id)).toBeNull();
    }
  });

  it("shows every block of a valid open-circuit plan in order, and the stress factor choice asks for a new plan", () => {
    const onStress = vi.fn();
    const result = show(openCircuit(true), "meters", onStress);
    expect(result.isValid).toBe(true);
    const order = ["plan-summary", "profile-card", "schedule-table", "gas-consumption", "emergency-panel"].map((id) =>
      screen.getByTestId(id),
    );
    for (let i = 1; i < order.length; i++) {
      expect(order[i - 1].compareDocumentPosition(order[i]) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    }
    const phases = screen.getAllByTestId("schedule-phase").map((el) => el.textContent);
    expect(phases).toContain("Air → EAN50");
    expect(phases[0]).toBe("Descent");
    expect(phases.at(-1)).toBe("Surface");
    expect(screen.getAllByTestId("schedule-ppo2")[0].textContent).toBe("1.05");
    expect(screen.getByTestId("deco-status").textContent).toContain(`Deco Required - ${result.decoStops.length} Stops`);
    // 24 L of bottom gas with a 50 bar reserve and 1220 L of emergency gas: turn at 160 bar.
    const figures = screen.getAllByTestId("emergency-figure").map((el) => el.textContent);
    expect(figures).toContain("Suggested turn pressure160 bar");
    fireEvent.change(screen.getByLabelText("Stress Factor"), { target: { value: "2.5" } });
    expect(onStress).toHaveBeenCalledWith(2.5);
  });

  it("explains the stops with the gradient factor in force at each", () => {
    show(openCircuit(true));
    fireEvent.click(screen.getByText("Learn more about these stops"));
    const dialog = screen.getByTestId("deco-explanation");
    expect(within(dialog).getByText("Why This Specific Schedule?")).toBeTruthy();
    const gfs = within(dialog)
      .getAllByTestId("gf-stop-row")
      .map((row) => row.lastElementChild?.textContent);
    expect(gfs[0]).toBe("30%");
    expect(gfs.at(-1)).not.toBe("30%");
  });

  it("shows END in feet but judges it in metres", () => {
    const input = openCircuit(true);
    const result = { ...calculateDivePlan(input), maxEnd: 35 };
    render(
      <PlanResults input={input} result={result} depthUnit="feet" stressFactor={2} onStressFactorChange={vi.fn()} />,
    );
    const tile = screen.getByTestId("tile-end");
    expect(tile.textContent).toContain("115 ft");
    expect(tile.dataset.level).toBe("warning");
  });

  it("shows a rebreather plan with its setpoint tile, loop consumption and bailout schedule", () => {
    const air = createGasMix(21, 0, true, false);
    const diluentTank = createTank(air, 3, 200, 50, "Diluent");
    const o2Tank = createTank(createGasMix(100, 0, false, false), 3, 200, 50, "O₂ Supply");
    const bailoutTanks = [
      createTank(air, 11, 200, 50, "Bailout Air"),
      createTank(createGasMix(50, 0, false, true), 7, 200, 50, "Stage EAN50"),
    ];
    const input: DivePlanInput = {
      maxDepth: 40,
      bottomTime: 20,
      tanks: [createTank(air, 3, 200, 50, "Diluent (ref)")],
      diverProfile: defaultPlannerSettings(),
      circuitType: "closed",
      ccrConfig: {
        setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
        diluent: air,
        diluentTank,
        o2Tank,
        metabolicRate: 0.85,
      },
      bailoutConfig: { enabled: true, bailoutTanks, stressFactor: 2 },
    };
    const result = calculateDivePlan(input);
    result.bailoutResult = calculateBailoutPlan(result, input.bailoutConfig!, input.diverProfile, undefined);
    render(
      <PlanResults input={input} result={result} depthUnit="meters" stressFactor={2} onStressFactorChange={vi.fn()} />,
    );
    expect(screen.getByTestId("tile-setpoint").textContent).toContain("SP: 0.7 → 1.3");
    expect(screen.queryByTestId("tile-ppo2")).toBeNull();
    expect(screen.getByTestId("ccr-consumption")).toBeTruthy();
    expect(screen.queryByTestId("emergency-panel")).toBeNull();
    const bailout = screen.getByTestId("bailout-panel");
    expect(within(bailout).getByText("Loop failure at 40 m")).toBeTruthy();
    expect(within(bailout).getByText("Insufficient bailout gas: Stage EAN50")).toBeTruthy();
    expect(within(bailout).getByTestId("analysis-state").dataset.state).toBe("marginal");
    fireEvent.click(within(bailout).getByText("Show bailout schedule"));
    expect(within(bailout).getAllByTestId("schedule-row").length).toBe(
      result.bailoutResult.ocPlanResult!.segments.length,
    );
    expect(screen.getAllByText("Setpoint").length).toBeGreaterThan(0);
  });
});

describe("PlanKeyFigures", () => {
  it("keeps the key figures of a valid plan and the reason of an invalid one", () => {
    const valid = calculateDivePlan(openCircuit(true));
    const { unmount } = render(<PlanKeyFigures result={valid} depthUnit="feet" />);
    expect(screen.getByTestId("plan-validity").textContent).toBe("Plan valid");
    expect(screen.getByTestId("key-runtime").textContent).toBe(`Runtime${valid.totalRuntime} min`);
    expect(screen.getByTestId("key-first-stop").textContent).toBe(
      `First stop${Math.round(valid.decoStops[0].depth * 3.28084)} ft`,
    );
    unmount();
    const input = openCircuit(false);
    input.tanks = input.tanks.slice(0, 1);
    render(<PlanKeyFigures result={calculateDivePlan(input)} depthUnit="meters" />);
    expect(screen.getByTestId("plan-validity").textContent).toBe("Plan invalid");
    expect(screen.getByTestId("key-first-error").textContent).toBe("Insufficient gas in Back Gas");
  });
});
