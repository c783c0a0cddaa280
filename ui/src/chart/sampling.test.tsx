import { beforeAll, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { loadTestEngine } from "../test/engine";
import { calculateDivePlan, createGasMix, createTank, defaultPlannerSettings, gasColor } from "../engine/engine";
import type { PlanSegment, ProfilePoint } from "../engine/types";
import { chartAxes, sampleProfile, stopDepths } from "./sampling";
import { ProfileChart } from "./ProfileChart";

beforeAll(async () => {
  await loadTestEngine();
});

/** A point breathing air unless told otherwise: its ppO₂ is the engine's, given here. */
const point = (
  time: number,
  depth: number,
  ceilingDepth = 0,
  gasId = "air",
  setpoint?: number,
  ppo2 = 0.21 * (depth / 10 + 1),
): ProfilePoint => ({
  time,
  depth,
  ceilingDepth,
  gasId,
  phase: "bottom",
  ppo2,
  ...(setpoint !== undefined ? { setpoint } : {}),
});
const segment = (
  type: PlanSegment["type"],
  startTime: number,
  endTime: number,
  extra: Partial<PlanSegment> = {},
): PlanSegment => ({
  type,
  startTime,
  endTime,
  startDepth: 0,
  endDepth: 0,
  gasId: "air",
  gasName: "Air",
  gasConsumed: 0,
  avgDepth: 0,
  ppo2: 0,
  ...extra,
});

describe("profile sampling", () => {
  const air = () => ({ ...createTank(createGasMix(21, 0, true, false), 12, 200, 50), id: "t" });

  it("reads the points every half minute, then once more at a last point off the grid", () => {
    const tank = air();
    const gasId = tank.gas.id;
    const points = [point(0, 0, 0, gasId), point(2, 40, 0, gasId), point(40, 40, 6, gasId), point(47.3, 0, 0, gasId)];
    const samples = sampleProfile(
      points,
      [segment("descent", 0, 2), segment("bottom", 2, 40), segment("ascent", 40, 47.3)],
      [tank],
      "meters",
    );
    expect(samples.map((s) => s.time).slice(-3)).toEqual([46.5, 47, 47.3]);
    expect(samples).toHaveLength(96);
    // Linear between points: halfway down the descent, and on the way up with the ceiling easing off.
    expect(samples[2]).toMatchObject({ time: 1, depth: 20, ppo2: 0.63, phase: "descent", gasName: "Air" });
    expect(samples[2].gasColor).toBe(gasColor(tank.gas).color);
    expect(samples[87]).toMatchObject({ time: 43.5, depth: 20.8, ceiling: 3.1, phase: "ascent" });
    expect(chartAxes(samples)).toMatchObject({ timeMax: 50, depthMax: 45 });
  });

  it("converts depths and ceilings to feet for the axis, keeping metres beside them", () => {
    const tank = air();
    const samples = sampleProfile(
      [point(0, 40, 10, tank.gas.id), point(1, 40, 10, tank.gas.id)],
      [segment("bottom", 0, 1)],
      [tank],
      "feet",
    );
    expect(samples[0]).toMatchObject({ depth: 131.2, depthMeters: 40, ceiling: 32.8, ceilingMeters: 10, ppo2: 1.05 });
    expect(chartAxes(samples, "feet").depthMax).toBe(140);
  });

  it("names an unknown gas Air at 21 % in the neutral colour, and a time outside every segment bottom", () => {
    const [sample] = sampleProfile(
      [point(0, 10, 0, "nowhere"), point(0.4, 10)],
      [segment("descent", 5, 6)],
      [],
      "meters",
    );
    expect(sample).toMatchObject({ gasName: "Air", gasColor: "#6366f1", o2Percent: 21, phase: "bottom", ppo2: 0.42 });
  });

  it("shows the loop setpoint as the gas of every closed-circuit sample, and the loop's real ppO₂", () => {
    const points = [
      point(0, 0, 0, "dil", 0.7, 0.7),
      point(3, 30, 0, "dil", 1.3, 1.3),
      point(4.2, 30, 0, "dil", 1.3, 1.3),
    ];
    const segments = [
      segment("descent", 0, 3, { setpoint: 0.7, equivalentO2: 40 }),
      segment("bottom", 3, 4, { setpoint: 1.3, equivalentO2: 32.5 }),
    ];
    const samples = sampleProfile(points, segments, [], "meters");
    expect(samples.map((s) => s.gasName)).toEqual([
      "SP 0.7",
      "SP 0.7",
      "SP 0.7",
      "SP 0.7",
      "SP 0.7",
      "SP 0.7",
      "SP 0.7",
      "SP 1.3",
      "SP 1.3",
      "SP 1.3",
    ]);
    expect(new Set(samples.map((s) => s.gasColor))).toEqual(new Set(["#6366f1"]));
    expect(samples.at(-1)).toMatchObject({ time: 4.2, phase: "ascent", gasName: "SP 1.3", ppo2: 1.3 });
    expect(samples[8]).toMatchObject({ ppo2: 1.3, setpoint: 1.3, equivalentO2: 32.5, o2Percent: 32.5 });
    // A diluent richer than the setpoint at depth: the loop holds the diluent's ppO₂, not the set value.
    const deep = sampleProfile(
      [point(0, 60, 0, "dil", 1.3, 1.47), point(1, 60, 0, "dil", 1.3, 1.47)],
      [segment("bottom", 0, 1, { setpoint: 1.3, equivalentO2: 21, ppo2: 1.47 })],
      [],
      "meters",
    );
    expect(deep[0]).toMatchObject({ gasName: "SP 1.3", ppo2: 1.47, setpoint: 1.3 });
  });

  it("makes no samples, and the default axes, without points or segments", () => {
    expect(sampleProfile([], [segment("bottom", 0, 1)], [], "meters")).toEqual([]);
    expect(sampleProfile([point(0, 0)], [], [], "meters")).toEqual([]);
    expect(chartAxes([])).toMatchObject({ timeMax: 60, depthMax: 50 });
  });

  it("follows a real plan to its surfacing time", () => {
    const tanks = [createTank(createGasMix(21, 0, true, false), 24, 200, 50, "Back Gas")];
    const result = calculateDivePlan({ maxDepth: 40, bottomTime: 20, tanks, diverProfile: defaultPlannerSettings() });
    const samples = sampleProfile(result.profilePoints, result.segments, tanks, "meters");
    const last = result.profilePoints.at(-1)!;
    expect(samples.at(-1)!.time).toBe(Math.round(last.time * 10) / 10);
    expect(samples.at(-1)!.depth).toBe(0);
    expect(Math.max(...samples.map((s) => s.depth))).toBe(40);
    const axes = chartAxes(samples, "meters", stopDepths(result.segments, "meters"));
    expect(axes).toMatchObject({ depthMax: 45, depthTicks: [0, 5, 10, 15, 20, 25, 30, 35, 40, 45] });
    expect(axes.timeMax).toBeGreaterThanOrEqual(samples.at(-1)!.time);
    expect(axes.timeMax % (axes.timeTicks[1] - axes.timeTicks[0])).toBe(0);
    // Every stop of the plan lies on a grid line, labelled or minor.
    const stops = result.decoStops.map((s) => s.depth);
    expect(stops.length).toBeGreaterThan(1);
    for (const depth of stops) expect([...axes.depthTicks, ...axes.stopLines]).toContain(depth);
    // Read at the bottom, the chart gives the bottom row's ppO₂.
    const bottom = result.segments.find((s) => s.type === "bottom")!;
    const atBottom = samples.find((s) => s.time > bottom.startTime && s.time < bottom.endTime)!;
    expect(atBottom.ppo2).toBe(Math.round(bottom.ppo2 * 100) / 100);
  });
});

describe("ProfileChart", { timeout: 20000 }, () => {
  it("labels the depth axis on round steps and draws a grid line at every stop in the report variant", () => {
    const tanks = [createTank(createGasMix(21, 0, true, false), 24, 200, 50, "Back Gas")];
    const result = calculateDivePlan({ maxDepth: 40, bottomTime: 20, tanks, diverProfile: defaultPlannerSettings() });
    const { container } = render(
      <ProfileChart
        points={result.profilePoints}
        segments={result.segments}
        gasSwitches={result.gasSwitches}
        tanks={tanks}
        depthUnit="meters"
        variant="report"
      />,
    );
    const labels = [...container.querySelectorAll(".chart-depth-labels text")].map((e) => e.textContent);
    expect(labels).toEqual(["0", "5", "10", "15", "20", "25", "30", "35", "40", "45"]);
    // The stop lines are the finer dotted ones.
    const minor = container.querySelectorAll('.chart-stop-lines[stroke-dasharray="1 3"] line');
    const between = new Set(result.decoStops.map((s) => s.depth).filter((d) => d % 5 !== 0));
    expect(between.size).toBeGreaterThan(0);
    expect(minor.length).toBe(between.size);
  });

  it("draws nothing at all for an empty profile, in either variant", () => {
    for (const variant of ["screen", "report"] as const) {
      const { container } = render(
        <ProfileChart points={[]} segments={[]} gasSwitches={[]} tanks={[]} depthUnit="meters" variant={variant} />,
      );
      expect(container.innerHTML).toBe("");
    }
  });

  it("reads the plan by keyboard and under the pointer, and draws the overlay dashed with its legend", async () => {
    // The drawing takes its width from its box, which a test document does not lay out.
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 800, 320));
    const tanks = [
      { ...createTank(createGasMix(21, 0, true, false), 24, 200, 50, "Back Gas"), id: "bg" },
      { ...createTank(createGasMix(50, 0, false, true), 11, 200, 50, "Stage"), id: "st" },
    ];
    const result = calculateDivePlan({ maxDepth: 40, bottomTime: 20, tanks, diverProfile: defaultPlannerSettings() });
    const samples = sampleProfile(result.profilePoints, result.segments, tanks, "meters");
    const { container, getByTestId, getByRole, queryByTestId } = render(
      <ProfileChart
        points={result.profilePoints}
        segments={result.segments}
        gasSwitches={result.gasSwitches}
        tanks={tanks}
        depthUnit="meters"
        overlay={{ points: result.profilePoints.slice(0, 4), label: "Planned dive" }}
      />,
    );
    const surface = getByRole("application");
    expect(surface.getAttribute("viewBox")).toBe("0 0 800 320");
    expect(container.querySelector(".profile-overlay path")?.getAttribute("stroke-dasharray")).toBe("5 4");
    expect(getByTestId("chart-overlay-legend").textContent).toBe("Planned dive");
    expect(container.querySelectorAll(".gas-switches line")).toHaveLength(result.gasSwitches.length);
    expect(container.querySelector(".profile-ceiling path")?.getAttribute("fill")).toBe("#ef4444");
    expect(queryByTestId("chart-readout")).toBeNull();

    // Focus shows the first sample; the arrow keys step through the samples, Enter hides the box.
    act(() => surface.focus());
    expect(getByTestId("chart-readout").textContent).toContain("0 min");
    for (let i = 0; i < 3; i++) fireEvent.keyDown(surface, { key: "ArrowRight" });
    expect(getByTestId("chart-readout").textContent).toMatch(/^1\.5 min/);
    fireEvent.keyDown(surface, { key: "ArrowLeft" });
    expect(getByTestId("chart-readout").textContent).toMatch(new RegExp(`^1 min.*Depth${samples[2].depth} m`));
    fireEvent.keyDown(surface, { key: "Enter" });
    expect(queryByTestId("chart-readout")).toBeNull();
    act(() => surface.blur());

    // Under the pointer: the sample nearest the pointer's minute, with its gas and ppO₂.
    const frame = { left: 50, right: 795 };
    const axes = chartAxes(samples, "meters");
    const bottom = samples.find((s) => s.phase === "bottom" && s.time === 10)!;
    const clientX = frame.left + ((frame.right - frame.left) * bottom.time) / axes.timeMax;
    fireEvent.pointerMove(surface, { clientX, clientY: 150 });
    await waitFor(() =>
      expect(getByTestId("chart-readout").textContent).toMatch(/^10 min.*Depth40 m.*PPO₂1\.05 bar.*Gas\s*Air/),
    );
    fireEvent.pointerLeave(surface);
    expect(queryByTestId("chart-readout")).toBeNull();
  });

  it("names the loop setpoint as the gas of a closed-circuit plan in the read-out", () => {
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 800, 320));
    const points = [
      point(0, 0, 0, "dil", 0.7, 0.7),
      point(3, 30, 0, "dil", 1.3, 1.3),
      point(4, 30, 0, "dil", 1.3, 1.3),
    ];
    const segments = [
      segment("descent", 0, 3, { setpoint: 0.7, equivalentO2: 40 }),
      segment("bottom", 3, 4, { setpoint: 1.3, equivalentO2: 32.5 }),
    ];
    const { getByRole, getByTestId } = render(
      <ProfileChart points={points} segments={segments} gasSwitches={[]} tanks={[]} depthUnit="meters" />,
    );
    const surface = getByRole("application");
    act(() => surface.focus());
    for (let i = 0; i < 7; i++) fireEvent.keyDown(surface, { key: "ArrowRight" });
    expect(getByTestId("chart-readout").textContent).toMatch(/Setpoint.*SP 1\.3.*Eq\. O₂33%/);
  });
});
