import { describe, expect, it } from "vitest";
import { CONTENT_WIDTH, FILE_NAME_MAX_BYTES, pageCapacity, reportFileName, sliceReport } from "./pdfLayout";

describe("report file name", () => {
  it.each([
    ["Blue Hole 40m!", "Blue-Hole-40m!.pdf"],
    [null, "dive-plan.pdf"],
    ["", "dive-plan.pdf"],
    // Letters of every language stay.
    ["Wreck 40m ü", "Wreck-40m-ü.pdf"],
    ["Épave", "Épave.pdf"],
    ["Затонувший корабль", "Затонувший-корабль.pdf"],
    ["Żółć 30m", "Żółć-30m.pdf"],
    // A name typed with a combining accent is stored composed.
    ["Cafe\u0301", "Café.pdf"],
    ["a  b\tc_d-e", "a-b-c_d-e.pdf"],
    // Only what file systems refuse goes: separators, Windows' reserved characters, controls.
    ["../../etc/passwd", "etcpasswd.pdf"],
    ['a/b\\c:d*e?f"g<h>i|j', "abcdefghij.pdf"],
    ["line\nbreak\u0007bell", "line-breakbell.pdf"],
    // A direction override could show "gpj.exe" where the name says otherwise.
    ["plan\u202Efdp.exe", "planfdp.exe.pdf"],
    ["...hidden. ", "hidden.pdf"],
    ["¡!", "¡!.pdf"],
    ["/:*?", "dive-plan.pdf"],
    ["con", "con-plan.pdf"],
  ])("%j → %s", (title, name) => {
    expect(reportFileName(title)).toBe(name);
  });

  it.each([
    ["Latin", "a".repeat(300)],
    ["Cyrillic (two bytes a letter)", "ж".repeat(300)],
    ["pictographs (four bytes, two code units)", "🐠".repeat(300)],
  ])("a long %s title is cut to whole characters within the limit", (_label, title) => {
    const name = reportFileName(title);
    const stem = name.slice(0, -".pdf".length);
    expect(new TextEncoder().encode(stem).length).toBeLessThanOrEqual(FILE_NAME_MAX_BYTES);
    expect(new TextEncoder().encode(stem).length).toBeGreaterThan(FILE_NAME_MAX_BYTES - 4);
    expect(title.startsWith(stem)).toBe(true);
    expect(stem).not.toMatch(/[\uD800-\uDFFF]$/u); // no half of a pair left at the cut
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
});
