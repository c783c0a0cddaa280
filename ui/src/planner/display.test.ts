import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../test/engine";
import { formatDepth, formatPpo2, isBottomTankRow, translateTankName } from "./display";

beforeAll(async () => {
  await loadTestEngine();
});

describe("display rules", () => {
  it.each([
    [40, "meters", "40 m"],
    [39.5, "meters", "40 m"],
    [35, "feet", "115 ft"],
    [40, "feet", "131 ft"],
    [0, "feet", "0 ft"],
    [Number.NaN, "meters", "-"],
  ] as const)("formatDepth(%s, %s) = %s", (m, unit, text) => {
    expect(formatDepth(m, unit)).toBe(text);
  });

  it("ppO₂ has two decimals", () => {
    expect(formatPpo2(1.05)).toBe("1.05");
    expect(formatPpo2(0.8)).toBe("0.80");
    expect(formatPpo2(undefined)).toBe("-");
  });

  it("translates the fixed tank words only, bailout only in closed circuit", () => {
    const t = (k: string) => `<${k.split(".").at(-1)}>`;
    expect(translateTankName("Back Gas (2×12L)", t)).toBe("<backGas> (2×12L)");
    expect(translateTankName("Stage EAN50", t)).toBe("<stage> EAN50");
    expect(translateTankName("Bailout EAN50", t)).toBe("Bailout EAN50");
    expect(translateTankName("Bailout EAN50", t, true)).toBe("<bailout> EAN50");
    expect(translateTankName("Backstage", t)).toBe("Backstage");
  });

  it.each([
    ["bottom-gas-combined", "Whatever", true],
    ["t1", "BACK GAS 1", true],
    ["t2", "Stage EAN50", false],
  ] as const)("bottom row %s %s", (id, name, bottom) => {
    expect(isBottomTankRow(id, name)).toBe(bottom);
  });
});
