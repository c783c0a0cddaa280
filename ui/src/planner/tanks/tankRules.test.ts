import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import {
  BOTTOM_FORM,
  DECO_FORM,
  bailoutTankFromForm,
  bottomGroup,
  decoTankFromForm,
  decoTanks,
  totalGas,
  withBottomGroup,
} from "./tankRules";

beforeAll(async () => {
  await loadTestEngine();
});

describe("tank list", () => {
  it("a bottom group of two goes first, named Back Gas 1 and 2; editing replaces it and keeps the deco tanks", () => {
    const stage = decoTankFromForm(DECO_FORM, 1.6);
    const tanks = withBottomGroup([stage], { ...BOTTOM_FORM, tankCount: 2 }, 1.4);
    expect(tanks.map((t) => t.name)).toEqual(["Back Gas 1", "Back Gas 2", "Stage EAN50"]);
    expect(tanks[0].gas.id).toBe(tanks[1].gas.id);
    expect(totalGas(bottomGroup(tanks))).toBe(4800);
    const edited = withBottomGroup(tanks, { ...BOTTOM_FORM, o2: 32 }, 1.4);
    expect(edited.map((t) => t.name)).toEqual(["Back Gas", "Stage EAN50"]);
    expect(edited[0].gas).toMatchObject({ name: "EAN32", isBottomGas: true, mod: 33 });
    expect(decoTanks(edited)).toEqual([stage]);
  });

  it.each([
    [{ ...DECO_FORM, o2: 50 }, "Stage EAN50", false, 22],
    [{ ...BOTTOM_FORM, o2: 18, he: 45 }, "Bailout Tx18/45", true, 67],
  ])("bailout tank from %j is %s", (form, name, bottom, mod) => {
    const tank = bailoutTankFromForm(form, 1.4, 1.6, "keep");
    expect(tank).toMatchObject({ id: "keep", name, gas: { isBottomGas: bottom, mod } });
    expect(tank.gasAvailable).toBe(form.volume * form.startPressure);
  });
});
