import { describe, expect, it } from "vitest";
import { parsePath, type PathOp } from "./svgPath";

/** Where each operation ends (a close ends where its outline started). */
function ends(ops: PathOp[]): [number, number][] {
  let start: [number, number] = [0, 0];
  return ops.map((o) => {
    if (o.op === "Z") return start;
    if (o.op === "M") start = [o.x, o.y];
    return [o.x, o.y];
  });
}

describe("path outlines", () => {
  it.each([
    [
      "absolute lines",
      "M10,20L30,40L50,20Z",
      ["M", "L", "L", "Z"],
      [
        [10, 20],
        [30, 40],
        [50, 20],
        [10, 20],
      ],
    ],
    [
      "relative lines, extra pairs after a move are lines",
      "m10 20 5 5 l-5 5",
      ["M", "L", "L"],
      [
        [10, 20],
        [15, 25],
        [10, 30],
      ],
    ],
    [
      "horizontal and vertical",
      "M0 0H10V5h-3v-2",
      ["M", "L", "L", "L", "L"],
      [
        [0, 0],
        [10, 0],
        [10, 5],
        [7, 5],
        [7, 3],
      ],
    ],
    // The logo's wave: a relative curve, then a smooth one mirrored about the joint.
    [
      "relative and smooth curves",
      "M3 12c4-4 8-4 12 0s8 4 12 0",
      ["M", "C", "C"],
      [
        [3, 12],
        [15, 12],
        [27, 12],
      ],
    ],
    [
      "quadratic curves",
      "M0 0Q5 10 10 0T20 0",
      ["M", "C", "C"],
      [
        [0, 0],
        [10, 0],
        [20, 0],
      ],
    ],
    [
      "packed arc flags",
      "M0 0a5 5 0 015 5",
      ["M", "C"],
      [
        [0, 0],
        [5, 5],
      ],
    ],
    [
      "a broken path keeps what came before",
      "M0 0L10 10L5",
      ["M", "L"],
      [
        [0, 0],
        [10, 10],
      ],
    ],
    ["no move first: nothing", "10 10", [], []],
  ])("%s", (_label, d, kinds, points) => {
    const ops = parsePath(d);
    expect(ops.map((o) => o.op)).toEqual(kinds);
    ends(ops).forEach(([x, y], i) => {
      expect(x).toBeCloseTo(points[i][0], 9);
      expect(y).toBeCloseTo(points[i][1], 9);
    });
  });

  it("a smooth curve's first control point mirrors the previous curve's second", () => {
    const [, first, second] = parsePath("M3 12c4-4 8-4 12 0s8 4 12 0");
    if (first.op !== "C" || second.op !== "C") throw new Error("curves expected");
    expect([second.x1, second.y1]).toEqual([2 * 15 - first.x2, 2 * 12 - first.y2]);
  });

  it.each([
    // A full circle drawn as two half arcs (as icon sets write circles): four quarter curves whose
    // middle points all lie on the circle.
    ["circle from two arcs", "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20", 12, 12, 10, 4],
    ["quarter arc", "M10 0A10 10 0 0 1 20 10", 10, 10, 10, 1],
    // Radii too small for the end points grow until the arc reaches them: a half circle.
    ["radii too small", "M0 0A1 1 0 0 1 10 0", 5, 0, 5, 2],
  ])("%s: the curves follow the circle", (_label, d, cx, cy, r, curves) => {
    const ops = parsePath(d).filter((o) => o.op === "C");
    expect(ops).toHaveLength(curves);
    let from = parsePath(d)[0] as { x: number; y: number };
    for (const o of ops) {
      if (o.op !== "C") continue;
      // Middle of a cubic curve: (P0 + 3 P1 + 3 P2 + P3) / 8.
      const mx = (from.x + 3 * o.x1 + 3 * o.x2 + o.x) / 8;
      const my = (from.y + 3 * o.y1 + 3 * o.y2 + o.y) / 8;
      expect(Math.hypot(mx - cx, my - cy)).toBeCloseTo(r, 2);
      expect(Math.hypot(o.x - cx, o.y - cy)).toBeCloseTo(r, 6);
      from = o;
    }
  });
});
