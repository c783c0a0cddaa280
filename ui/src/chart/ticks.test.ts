import { describe, expect, it } from "vitest";
import { chartScale, depthAxis, timeAxis } from "./ticks";

const steps = (ticks: number[]) => new Set(ticks.slice(1).map((v, i) => v - ticks[i]));

describe("chart ticks", () => {
  it.each([
    // deepest, unit, axis end, step
    [0, "meters", 5, 5],
    [12, "meters", 15, 5],
    [30, "meters", 35, 5],
    [34.9, "meters", 35, 5],
    [40, "meters", 45, 5],
    [40.1, "meters", 50, 10],
    [60, "meters", 70, 10],
    [63, "meters", 70, 10],
    [149.5, "meters", 150, 10],
    [98.4, "feet", 100, 10],
    [130, "feet", 140, 10],
    [131.2, "feet", 140, 20],
    [196.9, "feet", 200, 20],
    [200, "feet", 220, 20],
    [Number.NaN, "meters", 5, 5],
  ] as const)("depth %d %s ends at %d in steps of %d", (deepest, unit, max, step) => {
    const axis = depthAxis(deepest, unit);
    expect(axis.max).toBe(max);
    expect(axis.ticks[0]).toBe(0);
    expect(axis.ticks.at(-1)).toBe(max);
    expect(steps(axis.ticks)).toEqual(new Set([step]));
  });

  it.each([
    // last minute, axis end, step
    [0, 1, 1],
    [7.5, 8, 1],
    [8.2, 10, 2],
    [16, 16, 2],
    [24.5, 25, 5],
    [47.3, 50, 10],
    [61, 70, 10],
    [95, 105, 15],
    [185, 210, 30],
    [400, 420, 60],
  ])("time %d ends at %d in steps of %d", (longest, max, step) => {
    const axis = timeAxis(longest);
    expect(axis.max).toBe(max);
    expect(axis.ticks.at(-1)).toBe(max);
    expect(axis.ticks.length - 1).toBeLessThanOrEqual(8);
    expect(steps(axis.ticks)).toEqual(new Set([step]));
  });

  it.each([
    // stops (display unit), unit, deepest, minor lines
    [[3, 6, 9, 12, 15, 18, 21], "meters", 40, [3, 6, 9, 12, 18, 21]],
    [[3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33], "meters", 60, [3, 6, 9, 12, 15, 18, 21, 24, 27, 33]],
    [[10, 20, 30, 40, 50], "feet", 200, [10, 30, 50]],
    [[9.8, 19.7], "feet", 131.2, [9.8, 19.7]],
    [[5], "meters", 18, []],
    [[], "meters", 18, []],
  ] as const)("stops %j in %s down to %d add minor lines %j", (stops, unit, deepest, lines) => {
    const scale = chartScale(30, deepest, unit, stops);
    expect(scale.stopLines).toEqual(lines);
    for (const stop of stops) expect([...scale.depth.ticks, ...scale.stopLines]).toContain(stop);
  });
});
