import { describe, expect, it } from "vitest";
import {
  areaPath,
  axisLabels,
  linePath,
  monotonePath,
  nearestIndex,
  plotFrame,
  plotScale,
  shownTicks,
  type TickLabel,
  type XY,
} from "./plot";
import { readOutPlace } from "./layers";

type Op =
  | { op: "M" | "L"; x: number; y: number }
  | { op: "C"; x1: number; y1: number; x2: number; y2: number; x: number; y: number };

/** The absolute moves, lines and curves of a path as these charts write them. */
function parsePath(d: string): Op[] {
  return [...d.matchAll(/([MLC])([^MLCZ]*)/g)].map(([, op, args]) => {
    const n = args.split(",").map(Number);
    return op === "C"
      ? { op: "C", x1: n[0], y1: n[1], x2: n[2], y2: n[3], x: n[4], y: n[5] }
      : { op: op as "M" | "L", x: n[0], y: n[1] };
  });
}

/** Points along the outline's lines and curves, for checking where it really goes. */
function traced(d: string, steps = 16): XY[] {
  const out: XY[] = [];
  let at: XY = { x: 0, y: 0 };
  for (const op of parsePath(d)) {
    if (op.op === "M" || op.op === "L") {
      at = { x: op.x, y: op.y };
      out.push(at);
    } else if (op.op === "C") {
      for (let i = 1; i <= steps; i++) {
        const t = i / steps;
        const u = 1 - t;
        out.push({
          x: u * u * u * at.x + 3 * u * u * t * op.x1 + 3 * u * t * t * op.x2 + t * t * t * op.x,
          y: u * u * u * at.y + 3 * u * u * t * op.y1 + 3 * u * t * t * op.y2 + t * t * t * op.y,
        });
      }
      at = { x: op.x, y: op.y };
    }
  }
  return out;
}

describe("plot area and scale", () => {
  it("puts the plot between the depth axis, the margins and the time axis, the surface on top", () => {
    const frame = plotFrame(800, 320, { top: 20, right: 5, bottom: 5, left: 0 }, 50);
    expect(frame).toMatchObject({ left: 50, top: 20, right: 795, bottom: 285 });
    const scale = plotScale(frame, 60, 45);
    expect([scale.x(0), scale.x(60), scale.x(30)]).toEqual([50, 795, 422.5]);
    expect([scale.y(0), scale.y(45)]).toEqual([20, 285]);
    // A drawing narrower than its margins has an empty plot, never a negative one.
    const tiny = plotFrame(20, 20, { top: 20, right: 5, bottom: 5, left: 0 }, 50);
    expect(tiny.right).toBe(tiny.left);
    expect(tiny.bottom).toBe(tiny.top);
  });
});

describe("outlines", () => {
  it.each([
    [
      "a plain line",
      [
        { x: 0, y: 0 },
        { x: 10, y: 5.555 },
      ],
      "M0,0L10,5.56",
    ],
    [
      "a gap breaks the line in two",
      [
        { x: 0, y: 0 },
        { x: 1, y: 1 },
        { x: 2, y: Number.NaN },
        { x: 3, y: 3 },
        { x: 4, y: 4 },
      ],
      "M0,0L1,1M3,3L4,4",
    ],
    ["nothing drawable", [{ x: 0, y: Number.NaN }], ""],
  ])("%s", (_label, points, d) => {
    expect(linePath(points)).toBe(d);
  });

  it("closes an area along its base", () => {
    const points = [
      { x: 0, y: 0 },
      { x: 5, y: 10 },
      { x: 10, y: 0 },
    ];
    expect(areaPath(linePath(points), points, 0)).toBe("M0,0L5,10L10,0L10,0L0,0Z");
    expect(areaPath("", [], 0)).toBe("");
  });

  it.each([
    // A ceiling: none for a while, rising, held at a stop, then cleared stop by stop.
    ["a ceiling", [0, 0, 0, 3, 6, 6, 6, 3, 3, 0, 0]],
    ["one step", [0, 0, 9, 9]],
    ["a peak", [0, 2, 10, 2, 0]],
  ])("a smooth curve through %s passes every point and never leaves the range of its neighbours", (_l, ys) => {
    const points = ys.map((y, i) => ({ x: i * 10, y }));
    const d = monotonePath(points);
    const ops = parsePath(d);
    expect(ops.map((o) => o.op)).toEqual(["M", ...ys.slice(1).map(() => "C")]);
    ops.forEach((o, i) => expect([o.x, o.y]).toEqual([points[i].x, points[i].y]));
    // Between two points the curve stays between their values: flat stretches stay flat.
    const along = traced(d);
    for (const p of along) {
      const i = Math.min(points.length - 2, Math.floor(p.x / 10));
      const lo = Math.min(points[i].y, points[i + 1].y);
      const hi = Math.max(points[i].y, points[i + 1].y);
      expect(p.y).toBeGreaterThanOrEqual(lo - 1e-9);
      expect(p.y).toBeLessThanOrEqual(hi + 1e-9);
    }
  });
});

describe("tick labels", () => {
  const ticks = (values: number[], spacing: number): TickLabel[] =>
    values.map((value, i) => ({ value, text: `${value} min`, at: i * spacing }));

  it.each([
    ["room for every label", 80, [0, 10, 20, 30, 40, 50, 60]],
    ["crowded: every other one, the last kept", 25, [0, 20, 40, 60]],
    ["very crowded: the first and the last", 5, [0, 60]],
  ])("%s", (_label, spacing, shown) => {
    const labels = shownTicks(ticks([0, 10, 20, 30, 40, 50, 60], spacing), () => 24);
    expect(labels.map((l) => l.value)).toEqual(shown);
    for (let i = 1; i < labels.length; i++) expect(labels[i].at - labels[i - 1].at).toBeGreaterThanOrEqual(24);
  });
});

describe("axis labels", () => {
  it("moves the last time label in from the drawing's edge, its tick staying in place", () => {
    const scale = plotScale(plotFrame(800, 320, { top: 20, right: 5, bottom: 5, left: 0 }, 50), 90, 70);
    const { time, depth } = axisLabels(
      scale,
      [0, 15, 30, 45, 60, 75, 90],
      [0, 10, 20, 30, 40, 50, 60, 70],
      (v) => `${v} min`,
      (v) => `${v} m`,
      11,
    );
    expect(time.map((l) => l.text)).toEqual(["0 min", "15 min", "30 min", "45 min", "60 min", "75 min", "90 min"]);
    const last = time[time.length - 1];
    expect(last.at).toBeCloseTo(795, 9);
    expect(last.labelAt).toBeCloseTo(800 - (6 * 11 * 0.6) / 2, 9);
    // The first label has room to the left of its tick: it stays centred on it.
    expect(time[0].labelAt).toBeUndefined();
    // Depth labels 38 px apart all fit, from the surface at the top to the axis end at the bottom.
    expect(depth.map((l) => l.text)).toEqual(["0 m", "10 m", "20 m", "30 m", "40 m", "50 m", "60 m", "70 m"]);
    expect([depth[0].at, depth[7].at]).toEqual([20, 285]);
  });
});

describe("the sample read", () => {
  const times = [0, 0.5, 1, 1.5, 2, 2.3];
  it.each([
    [-4, 0],
    [0.2, 0],
    [0.3, 1],
    [1.74, 3],
    [2.2, 5],
    [99, 5],
  ])("at minute %s: sample %s", (time, index) => {
    expect(nearestIndex(times, time)).toBe(index);
  });
  it("none without samples or a time", () => {
    expect(nearestIndex([], 1)).toBe(-1);
    expect(nearestIndex(times, Number.NaN)).toBe(-1);
  });
});

describe("the read-out box's place", () => {
  it.each([
    ["after the point when it fits", 100, 50, 110],
    ["before the point at the plot's end", 300, 50, 240],
    ["never before the plot's start", 60, 300, 0],
  ])("%s", (_label, at, size, place) => {
    expect(readOutPlace(at, size, 0, 350)).toBe(place);
  });
});
