import { beforeAll, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { loadTestEngine } from "../../test/engine";
import {
  calculateDivePlan,
  calculatePlanWithBailout,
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
  it("shows a plan short of gas in full, marked not diveable by its verdict", () => {
    const input = openCircuit(false, 12);
    input.tanks = input.tanks.slice(0, 1);
    const result = show(input);
    expect(result.isValid).toBe(false);
    const errors = screen.getByTestId("plan-errors");
    expect(within(errors).getByText("Insufficient gas in Back Gas")).toBeTruthy();
    expect(within(errors).getByText(/^Missing \d+L \(reserve: 600L\)$/)).toBeTruthy();
    const verdict = screen.getByTestId("plan-verdict");
    expect(verdict.dataset.level).toBe("danger");
    expect(within(verdict).getByTestId("verdict-title").textContent).toBe("Not diveable");
    expect(within(verdict).getByTestId("verdict-reason").textContent).toBe("· Insufficient gas in Back Gas");
    expect(screen.getAllByTestId("schedule-row")).toHaveLength(result.segments.length);
    for (const id of ["plan-summary", "profile-card", "gas-consumption"]) expect(screen.getByTestId(id)).toBeTruthy();
  });

  it("shows only the messages of a plan without a schedule", () => {
    const input = openCircuit(false, 12);
    input.maxDepth = 0;
    show(input);
    expect(screen.getByTestId("plan-errors")).toBeTruthy();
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
    // The summary's deco ppO₂ is the highest decompression row of the table (the switch to EAN50
    // included), never a figure of its own.
    const rows = screen.getAllByTestId("schedule-row");
    const decoRows = rows.filter((r) => ["deco_stop", "gas_switch"].includes(r.dataset.type ?? ""));
    const highest = Math.max(...decoRows.map((r) => Number(within(r).getByTestId("schedule-ppo2").textContent)));
    expect(screen.getByTestId("tile-deco-ppo2").textContent).toBe(`Deco: ${highest.toFixed(2)}`);
    // One deco figure under one label in the summary and under the table.
    const summaryDeco = screen.getByTestId("summary-deco").textContent;
    const tableDeco = screen.getByTestId("schedule-figures").querySelector('[data-figure="deco"]')?.textContent;
    expect(summaryDeco).toBe(tableDeco);
    expect(screen.getByTestId("schedule-stop-time").textContent).toBe(`${result.decoStopTime} min`);
    // The turn pressure and both ascent times are the engine's, each labelled with what it covers.
    const figure = (key: string) =>
      screen.getAllByTestId("emergency-figure").find((el) => el.dataset.figure === key)?.textContent;
    const analysis = result.emergencyAnalysis!;
    expect(figure("turn-pressure")).toBe(`Suggested turn pressure${analysis.turnPressure} bar`);
    expect(figure("shared-ascent")).toContain(`${analysis.emergencyAscentTime} min`);
    expect(figure("ascent")).toContain(`${analysis.ascentTime} min`);
    expect(
      screen.getByTestId("emergency-panel").querySelector('[data-testid="analysis-state"]')?.getAttribute("data-state"),
    ).toBe(analysis.status);
    fireEvent.change(screen.getByLabelText("Stress Factor"), { target: { value: "2.5" } });
    expect(onStress).toHaveBeenCalledWith(2.5);
  });

  it("shows the oxygen carried from a previous dive beside this dive's own, in the summary and the status bar", () => {
    const input: DivePlanInput = {
      ...openCircuit(true),
      previousDiveCnsPercent: 40,
      previousDiveOtu: 100,
      surfaceIntervalMinutes: 90,
    };
    const result = show(input);
    // 40 % decays over one 90-minute half time; the day's OTU is carried whole.
    expect([result.residualCnsPercent, result.residualOtu]).toEqual([20, 100]);
    const lines = (id: string) =>
      [...screen.getByTestId(id).querySelectorAll('[data-testid="exposure-lines"] > div')].map((el) => el.textContent);
    expect(lines("tile-cns")).toEqual([
      `This dive: ${result.cnsOxygenPercent}%`,
      "From previous dive: 20%",
      `Total: ${result.totalCnsPercent}%`,
    ]);
    expect(lines("tile-otu")).toEqual([
      `This dive: ${result.otuUnits}`,
      "From previous dive: 100",
      `Total: ${result.totalOtu}`,
    ]);
    render(<PlanKeyFigures result={result} depthUnit="meters" />);
    expect(screen.getByTestId("key-cns").textContent).toBe(
      `CNS${result.cnsOxygenPercent}% (total ${result.totalCnsPercent}%)`,
    );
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

  it("shows END in the display unit with its assumption, at the level of the verdict's END reason", () => {
    const input = openCircuit(true);
    const plan = calculateDivePlan(input);
    const result = {
      ...plan,
      maxEnd: 35,
      verdict: {
        level: "caution" as const,
        reasons: [{ code: "END_HIGH", level: "caution" as const, message: "END", params: { end: 35 } }],
      },
    };
    render(
      <PlanResults input={input} result={result} depthUnit="feet" stressFactor={2} onStressFactorChange={vi.fn()} />,
    );
    const tile = screen.getByTestId("tile-end");
    expect(tile.textContent).toContain("115 ft");
    expect(within(tile).getByTestId("end-assumption").textContent).toBe("Oxygen not counted as narcotic");
    expect(tile.dataset.level).toBe("warning");
    expect(screen.getByTestId("tile-cns").dataset.level).toBe("ok");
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
    const result = calculatePlanWithBailout(input);
    render(
      <PlanResults input={input} result={result} depthUnit="meters" stressFactor={2} onStressFactorChange={vi.fn()} />,
    );
    expect(screen.getByTestId("tile-setpoint").textContent).toContain("SP: 0.7 → 1.3");
    expect(screen.getByTestId("tile-loop-ppo2").textContent).toBe(`Loop PPO₂ max: ${result.maxPpo2.toFixed(2)}`);
    expect(screen.queryByTestId("tile-ppo2")).toBeNull();
    expect(screen.getByTestId("ccr-consumption")).toBeTruthy();
    expect(screen.queryByTestId("emergency-panel")).toBeNull();
    const bailout = screen.getByTestId("bailout-panel");
    expect(within(bailout).getByText("Loop failure at 40 m")).toBeTruthy();
    expect(within(bailout).getByText("Insufficient bailout gas: Stage EAN50")).toBeTruthy();
    // A short bailout tank makes the bailout insufficient, and the verdict says so too.
    expect(within(bailout).getByTestId("analysis-state").dataset.state).toBe("insufficient");
    expect(result.verdict.reasons.map((r) => r.code)).toContain("BAILOUT_GAS_INSUFFICIENT");
    expect(screen.getByTestId("plan-verdict").dataset.level).toBe("danger");
    fireEvent.click(within(bailout).getByText("Show bailout schedule"));
    expect(within(bailout).getAllByTestId("schedule-row").length).toBe(
      result.bailoutResult!.ocPlanResult!.segments.length,
    );
    expect(screen.getAllByText("Setpoint").length).toBeGreaterThan(0);
  });
});

describe("PlanKeyFigures", () => {
  it("shows the engine's verdict with its worst reason, and the key figures whenever there is a schedule", () => {
    const valid = calculateDivePlan(openCircuit(true));
    const { unmount } = render(<PlanKeyFigures result={valid} depthUnit="feet" />);
    expect(screen.getByTestId("plan-validity").dataset.level).toBe(valid.verdict.level);
    expect(screen.getByTestId("key-runtime").textContent).toBe(`Runtime${valid.totalRuntime} min`);
    expect(screen.getByTestId("key-first-stop").textContent).toBe(
      `First stop${Math.round(valid.decoStops[0].depth * 3.28084)} ft`,
    );
    unmount();
    const input = openCircuit(false);
    input.tanks = input.tanks.slice(0, 1);
    const short = calculateDivePlan(input);
    render(<PlanKeyFigures result={short} depthUnit="meters" />);
    expect(screen.getByTestId("plan-validity").dataset.level).toBe("danger");
    expect(screen.getByTestId("verdict-title").textContent).toBe("Not diveable");
    expect(screen.getByTestId("verdict-reason").textContent).toMatch(/^· Insufficient gas in Back Gas/);
    expect(screen.getByTestId("key-runtime").textContent).toBe(`Runtime${short.totalRuntime} min`);
  });
});
