import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { render } from "@testing-library/react";
import { beforeAll, describe, expect, it } from "vitest";
import { metersToFeet, replayLoggedDive } from "../engine/engine";
import type { ReplayPoint } from "../engine/types";
import { loadTestEngine } from "../test/engine";
import { drawnPoints, loggedProfile } from "./logged";
import { LoggedProfileChart } from "./LoggedProfileChart";

beforeAll(loadTestEngine);

const logs = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../engine/tests/logs");
const uddf = readFileSync(path.join(logs, "two-dives.uddf"), "utf8");

const point = (time: number, gasId = "air", ceilingViolated = false): ReplayPoint => ({
  time,
  depth: 10,
  gasId,
  gasName: gasId,
  ceiling: 0,
  ceilingViolated,
  gradientFactor: 0,
  ppo2: 0.4,
});

describe("points drawn of a logged dive", () => {
  const long = Array.from({ length: 5000 }, (_, i) => point(i / 6, i < 4000 ? "air" : "ean50", i >= 2500 && i <= 2502));
  it.each([
    ["a short log, every point", Array.from({ length: 40 }, (_, i) => point(i)), 100, 40],
    ["a long log, thinned", long, 1000, undefined],
  ])("%s", (_, points, max, count) => {
    const drawn = drawnPoints(points, max);
    if (count !== undefined) expect(drawn.length).toBe(count);
    else expect(drawn.length).toBeLessThanOrEqual(max + 20);
    // Never lost: the last point, each broken-ceiling point and both sides of a gas change.
    for (const i of [points.length - 1, ...points.flatMap((p, k) => (p.ceilingViolated ? [k] : []))]) {
      expect(drawn).toContain(i);
    }
    const change = points.findIndex((p) => p.gasId !== points[0].gasId);
    if (change > 0) expect(drawn).toContain(change);
  });
});

describe("a logged dive's chart", { timeout: 30000 }, () => {
  let replay: ReturnType<typeof replayLoggedDive>;
  beforeAll(() => {
    replay = replayLoggedDive(uddf, 1);
  });

  it("draws one line per gas, joined at the switch, in the display unit", () => {
    for (const unit of ["meters", "feet"] as const) {
      const { samples, lines } = loggedProfile(replay.points, replay.gases, unit);
      expect(lines.map((l) => l.name)).toEqual(["Air", "EAN50"]);
      const deepest = Math.max(...samples.map((s) => s.depth));
      expect(deepest).toBeCloseTo(unit === "feet" ? 40 * metersToFeet(1) : 40, 1);
      // The switch point belongs to both lines, so the profile has no gap.
      const joined = samples.filter((s) => s.gas0 !== undefined && s.gas1 !== undefined);
      expect(joined.length).toBe(1);
      expect(joined[0].time).toBeCloseTo(replay.gasSwitches[0].time, 1);
    }
  });

  it("marks each time the ceiling was broken and overlays a plan dashed", () => {
    const violations = [
      { startTime: 40, endTime: 42, maxExcess: 1.5, deepestCeiling: 6 },
      { startTime: 45, endTime: 45, maxExcess: 0.4, deepestCeiling: 3 },
    ];
    const { container, getByTestId } = render(
      <LoggedProfileChart
        points={replay.points}
        gases={replay.gases}
        gasSwitches={replay.gasSwitches}
        violations={violations}
        depthUnit="meters"
        overlay={{
          points: [{ time: 0, depth: 0, gasId: "a", phase: "descent", ceilingDepth: 0, ppo2: 0.21 }],
          label: "Plan A",
        }}
        size={{ width: 800, height: 320 }}
      />,
    );
    const marks = [...container.querySelectorAll(".ceiling-violations rect")];
    expect(marks.length).toBe(2);
    for (const mark of marks) expect(Number(mark.getAttribute("width"))).toBeGreaterThan(0);
    expect(container.querySelectorAll(".logged-gas-line").length).toBe(2);
    expect(getByTestId("chart-overlay-legend").textContent).toBe("Plan A");
  });

  it("draws nothing for an empty log", () => {
    const { container } = render(
      <LoggedProfileChart points={[]} gases={[]} gasSwitches={[]} violations={[]} depthUnit="meters" />,
    );
    expect(container.innerHTML).toBe("");
  });
});
