import { describe, expect, it } from "vitest";
import { keepUnchanged } from "./keepUnchanged";

describe("keepUnchanged", () => {
  const segment = (depth: number, runtime: number) => ({ type: "deco_stop", depth, runtime, gas: { o2: 50 } });
  const previous = {
    errors: [],
    warnings: [{ code: "ppo2", values: { depth: 21 } }],
    segments: [segment(40, 20), segment(21, 24), segment(6, 30)],
    totalRuntime: 40,
    verdict: { level: "fine", reasons: [] },
  };

  it("keeps the previous parts that did not change and takes the new ones that did", () => {
    const next = structuredClone(previous);
    next.segments[1].runtime = 25;
    next.segments[2].runtime = 31;
    next.totalRuntime = 41;
    const shared = keepUnchanged(previous, next);
    expect(shared).toEqual(next);
    const kept: [string, unknown, unknown, boolean][] = [
      ["whole", shared, previous, false],
      ["errors", shared.errors, previous.errors, true],
      ["warnings", shared.warnings, previous.warnings, true],
      ["verdict", shared.verdict, previous.verdict, true],
      ["segment list", shared.segments, previous.segments, false],
      ["unchanged segment", shared.segments[0], previous.segments[0], true],
      ["changed segment", shared.segments[1], previous.segments[1], false],
      ["unchanged part of a changed segment", shared.segments[1].gas, previous.segments[1].gas, true],
    ];
    for (const [name, after, before, same] of kept) expect(after === before, name).toBe(same);
  });

  it("answers the previous result itself when nothing changed, and never modifies either", () => {
    const next = structuredClone(previous);
    const frozen = structuredClone(previous);
    expect(keepUnchanged(previous, next)).toBe(previous);
    expect(previous).toEqual(frozen);
    expect(next).toEqual(frozen);
  });

  it("takes the new value where kinds, lengths or keys differ", () => {
    const cases: [string, unknown, unknown][] = [
      ["longer list", [1, 2], [1, 2, 3]],
      ["shorter list", [1, 2, 3], [1, 2]],
      ["key added", { a: 1 }, { a: 1, b: undefined }],
      ["key removed", { a: 1, b: 2 }, { a: 1 }],
      ["key renamed", { a: 1 }, { b: 1 }],
      ["object for list", [], {}],
      ["null for object", { a: 1 }, null],
      ["object for null", null, { a: 1 }],
      ["number for string", "1", 1],
      ["no previous", undefined, { a: [1] }],
    ];
    for (const [name, before, after] of cases) {
      const shared = keepUnchanged(before, after);
      expect(shared, name).toEqual(after);
      expect(shared === before, name).toBe(false);
    }
  });
});
