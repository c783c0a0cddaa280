import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../test/engine";
import {
  BOTTOM_FORM,
  DECO_FORM,
  defaultPpo2Limits,
  formGasName,
  formMod,
  formTotalGas,
  heMax,
  initialTankForm,
  o2Min,
  pressureShown,
  pressureStored,
  volumeSavable,
} from "./tankForm";

beforeAll(async () => {
  await loadTestEngine();
});

describe("tank form", () => {
  it.each([
    [undefined, true, BOTTOM_FORM],
    [undefined, false, DECO_FORM],
    [{ o2: 32 }, false, DECO_FORM], // a single field is not initial data
    [{ o2: 32, he: 20 }, true, { ...BOTTOM_FORM, o2: 32, he: 20 }],
    [{ type: "bottom" as const, volume: 7 }, false, { ...DECO_FORM, type: "bottom", volume: 7, o2: 50 }],
    [{ he: 10, tankCount: 2 }, false, { ...DECO_FORM, he: 10, tankCount: 2 }],
  ])("initial data %j, forced bottom %s", (data, forced, expected) => {
    expect(initialTankForm(data, forced)).toEqual(expected);
  });

  it.each([
    // type, hypoxic allowed, lowest O₂
    ["bottom", false, 10],
    ["deco", false, 21],
    ["deco", true, 10],
    ["bottom", true, 10],
  ] as const)("O₂ of a %s gas (hypoxic allowed %s) goes down to %d", (type, hypoxic, min) => {
    expect(o2Min(type, hypoxic)).toBe(min);
  });

  it.each([
    [30, 60],
    [21, 69],
    [90, 0],
    [100, 0],
  ])("with O₂ %d, helium goes up to %d", (o2, max) => expect(heMax(o2)).toBe(max));

  it.each([
    [DECO_FORM, 1.6, 22],
    [DECO_FORM, 1.4, 18],
    [BOTTOM_FORM, 1.4, 56],
    [{ ...DECO_FORM, o2: 100 }, 1.6, 6],
  ])("MOD of %j at the type's limit %d is %d m", (form, limit, mod) => {
    expect(formMod(form, limit, limit)).toBe(mod);
  });

  it.each([
    // form, counted, total, each
    [{ ...BOTTOM_FORM, tankCount: 2 }, true, 4800, 2400],
    [{ ...DECO_FORM, tankCount: 2 }, false, 2220, 2220],
    [{ ...BOTTOM_FORM, startPressure: 232, tankCount: 2 }, true, 5568, 2784],
    [{ ...DECO_FORM, o2: 100, startPressure: 232, tankCount: 2 }, true, 5150, 2575],
  ])("total gas of %j (count used: %s) is %d L, %d L each", (form, counted, total, each) => {
    expect(formTotalGas(form, counted)).toEqual({ total, each });
  });

  it.each([
    [30, true],
    [11.1, true],
    [1, true],
    [35, false],
    [12.25, false],
    [0.5, false],
  ])("a volume of %d L can be kept: %s", (volume, ok) => expect(volumeSavable(volume)).toBe(ok));

  it("names gases and converts pressures with the engine; the library's limits are the planner's defaults", () => {
    expect([formGasName({ o2: 100, he: 0 }), formGasName({ o2: 18, he: 45 })]).toEqual(["Oxygen", "Tx18/45"]);
    expect(pressureShown(200, "psi")).toBe(2901);
    expect(pressureStored(3000, "psi")).toBeCloseTo(206.84, 2);
    expect(pressureShown(200, "bar")).toBe(200);
    expect(defaultPpo2Limits()).toEqual({ active: 1.4, deco: 1.6 });
  });
});
