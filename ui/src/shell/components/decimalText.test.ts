import { describe, expect, it } from "vitest";
import { readDecimalText } from "./decimalText";

describe("the numeric fields' reading of typed text", () => {
  it.each([
    // text, negatives allowed, reading
    ["12", false, 12],
    [" 12.5 ", false, 12.5],
    ["12,5", false, 12.5],
    [".5", false, 0.5],
    [",5", false, 0.5],
    ["5.", false, 5],
    ["007", false, 7],
    ["-3", true, -3],
    ["-0", true, 0],
    ["", false, "blank"],
    ["   ", false, "blank"],
    ["-3", false, "invalid"],
    ["+3", true, "invalid"],
    ["-", true, "invalid"],
    [".", false, "invalid"],
    ["1e2", false, "invalid"],
    ["4.0.5", false, "invalid"],
    ["4,0.5", false, "invalid"],
    ["4O", false, "invalid"],
    ["12abc", false, "invalid"],
    ["30 m", false, "invalid"],
    ["1 000", false, "invalid"],
    ["0x10", false, "invalid"],
    ["Infinity", true, "invalid"],
    ["NaN", true, "invalid"],
    ["9".repeat(400), false, "invalid"],
  ] as const)("%j (negatives %s) reads as %j", (text, allowNegative, expected) => {
    const reading = readDecimalText(text, { allowNegative });
    if (typeof expected === "number") expect(reading).toEqual({ kind: "number", value: expected });
    else expect(reading.kind).toBe(expected);
  });
});
