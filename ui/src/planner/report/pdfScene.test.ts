import { describe, expect, it } from "vitest";
import { joinRuns, parseCssColor, type SceneItem } from "./pdfScene";

describe("colours the browser computed", () => {
  it.each([
    ["rgb(15, 23, 42)", { r: 15, g: 23, b: 42, a: 1 }],
    ["rgba(239, 68, 68, 0.1)", { r: 239, g: 68, b: 68, a: 0.1 }],
    ["rgb(15 23 42 / 50%)", { r: 15, g: 23, b: 42, a: 0.5 }],
    ["#0e7490", { r: 14, g: 116, b: 144, a: 1 }],
    ["#fff", { r: 255, g: 255, b: 255, a: 1 }],
    ["rgba(0, 0, 0, 0)", { r: 0, g: 0, b: 0, a: 0 }],
    ["rgb(300, -4, 12)", { r: 255, g: 0, b: 12, a: 1 }],
    // Left to the browser's own reading.
    ["oklch(0.5 0.1 200)", null],
    ["none", null],
    ["rgb(1, 2)", null],
  ])("%s", (text, color) => {
    expect(parseCssColor(text)).toEqual(color);
  });
});

describe("text runs", () => {
  const ink = { r: 15, g: 23, b: 42, a: 1 };
  const run = (text: string, x: number, w: number, over: Partial<SceneItem> = {}): SceneItem =>
    ({ kind: "text", x, y: 100, w, text, size: 12, bold: false, color: ink, ...over }) as SceneItem;

  it.each([
    ["a label and its colon written by two nodes", [run("Maximum Depth", 10, 80), run(":", 90, 4)], ["Maximum Depth:"]],
    ["a gap between them: two runs", [run("40", 10, 12), run("m", 30, 8)], ["40", "m"]],
    ["another line", [run("a", 10, 5), run("b", 15, 5, { y: 120 })], ["a", "b"]],
    ["another weight", [run("Danger", 10, 40, { bold: true }), run(" · high", 50, 30)], ["Danger", " · high"]],
    ["three in a row", [run("1", 0, 6), run(".", 6, 3), run("05", 9, 12)], ["1.05"]],
  ])("%s", (_label, items, texts) => {
    const joined = joinRuns(items);
    expect(joined.map((i) => (i.kind === "text" ? i.text : ""))).toEqual(texts);
    const last = items[items.length - 1];
    const first = joined[0];
    if (texts.length === 1 && first.kind === "text" && last.kind === "text" && items[0].kind === "text") {
      expect(first.x).toBe(items[0].x);
      expect(first.w).toBeCloseTo(last.x + last.w - items[0].x, 9);
    }
  });
});
