import { render, screen } from "@testing-library/react";
import { beforeAll, describe, expect, it } from "vitest";
import type { NoDecoBasis } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { NoDecoBasisLine } from "./NoDecoBasisLine";

beforeAll(async () => {
  await loadTestEngine();
});

describe("the stated basis of a no-decompression limit", () => {
  it.each([
    [
      { model: "closedForm", descent: "notCounted", gradientFactor: 70, waterVapour: false },
      "meters",
      "Limit basis: GF High 70 % · closed-form estimate · descent not counted · water vapour left out",
    ],
    [
      { model: "tissueModel", descent: "loadedBefore", gradientFactor: 85, waterVapour: true, descentSpeed: 18 },
      "meters",
      "Limit basis: GF High 85 % · ZH-L16C tissue model · minutes left at depth after a descent at 18 m/min · water vapour counted",
    ],
    [
      { model: "tissueModel", descent: "loadedBefore", gradientFactor: 85, waterVapour: true, descentSpeed: 18 },
      "feet",
      "Limit basis: GF High 85 % · ZH-L16C tissue model · minutes left at depth after a descent at 59 ft/min · water vapour counted",
    ],
    [
      { model: "future", descent: "includedInTime", gradientFactor: 70, waterVapour: true },
      "meters",
      "Limit basis: GF High 70 % · descent counted in the time · water vapour counted",
    ],
  ] as const)("%j in %s", (basis, unit, text) => {
    render(<NoDecoBasisLine basis={basis as unknown as NoDecoBasis} depthUnit={unit} testId="basis" />);
    expect(screen.getByTestId("basis").textContent).toBe(text);
  });
});
