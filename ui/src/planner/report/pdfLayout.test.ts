import { describe, expect, it } from "vitest";
import { CONTENT_WIDTH, pageCapacity, reportFileName, sliceReport, sliceRows } from "./pdfLayout";

describe("report file name", () => {
  it.each([
    ["Blue Hole 40m!", "Blue-Hole-40m.pdf"],
    [null, "dive-plan.pdf"],
    ["", "dive-plan.pdf"],
    ["Épave", "pave.pdf"],
    ["a  b\tc_d-e", "a-bc_d-e.pdf"],
    ["../../etc/passwd", "etcpasswd.pdf"],
    ["¡!", "dive-plan.pdf"],
  ])("%j → %s", (title, name) => {
    expect(reportFileName(title)).toBe(name);
  });
});

describe("page slicing", () => {
  // A report laid out 794 units wide (210 mm at 96 units per inch).
  const W = 794;
  const cap = pageCapacity(W);

  it("holds 277/190 of the width per page", () => {
    expect(cap).toBeCloseTo((277 * W) / CONTENT_WIDTH, 9);
    expect(cap).toBeCloseTo(1157.57, 2);
  });

  it.each([
    ["shorter than a page: one page", 900, [0, 300, 600], [[0, 900]]],
    ["exactly one page", cap, [500], [[0, cap]]],
    [
      "section 50 units before the capacity starts the next page",
      1800,
      [400, cap - 50],
      [
        [0, cap - 50],
        [cap - 50, 1800],
      ],
    ],
    [
      "boundary exactly at the capacity",
      1800,
      [cap],
      [
        [0, cap],
        [cap, 1800],
      ],
    ],
    [
      "no boundary inside: cut at the page height",
      2500,
      [],
      [
        [0, cap],
        [cap, 2 * cap],
        [2 * cap, 2500],
      ],
    ],
    [
      "a section taller than a page is cut at the page height",
      3000,
      [100, 1500],
      [
        [0, 100],
        [100, 100 + cap],
        [100 + cap, 1500],
        [1500, 1500 + cap],
        [1500 + cap, 3000],
      ],
    ],
  ] as const)("%s", (_label, height, boundaries, expected) => {
    const slices = sliceReport(height, cap, boundaries);
    expect(slices).toHaveLength(expected.length);
    slices.forEach(([s, e], i) => {
      expect(s).toBeCloseTo(expected[i][0], 6);
      expect(e).toBeCloseTo(expected[i][1], 6);
    });
  });

  it("bitmap rows follow the scale and never overlap or leave a gap", () => {
    const slices = sliceReport(2500, cap, [700, 1400]);
    const rows = slices.map((s) => sliceRows(s, 2));
    expect(rows[0]).toEqual({ top: 0, rows: 1400 });
    for (let i = 1; i < rows.length; i++) expect(rows[i].top).toBe(rows[i - 1].top + rows[i - 1].rows);
  });
});
