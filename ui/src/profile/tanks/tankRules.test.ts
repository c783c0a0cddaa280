import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../../test/engine";
import type { PlanListEntry, SavedTank } from "../../account/client/types";
import { planSummary } from "../plans/planRules";
import { BOTTOM_FORM, DECO_FORM } from "../../tanks/tankForm";
import { draftFields, formFromDraft, NEW_TANK, tankGasName, tankSummary } from "./tankRules";

beforeAll(loadTestEngine);

describe("saved tanks", () => {
  it("gas names: oxygen in the dialog, O₂ in the list", () => {
    expect(tankGasName(100, 0, "dialog")).toBe("Oxygen");
    expect(tankGasName(100, 0, "list")).toBe("O₂");
    expect(tankGasName(21, 0, "list")).toBe("Air");
    expect(tankGasName(21, 35, "list")).toBe("Tx21/35");
  });

  it("the row summary with and without a count", () => {
    const tank = { ...NEW_TANK, id: 1, o2: 32, volume: 12, start_pressure: 232 } as SavedTank;
    expect(tankSummary({ ...tank, tank_count: 2 })).toBe("EAN32 • 2×12L • 232bar");
    expect(tankSummary(tank)).toBe("EAN32 • 12L • 232bar");
  });

  it.each([
    // stored tank, the form it opens with
    [NEW_TANK, BOTTOM_FORM],
    [
      { ...NEW_TANK, o2: 50, is_bottom_gas: false, is_deco_gas: true, volume: 11.1, reserve_pressure: 70 },
      { ...DECO_FORM, reservePressure: 70 },
    ],
    [
      { ...NEW_TANK, he: 35, tank_count: 2 },
      { ...BOTTOM_FORM, he: 35, tankCount: 2 },
    ],
  ])("%j opens as %j and is sent back unchanged", (draft, form) => {
    expect(formFromDraft(draft)).toEqual(form);
    expect({ name: draft.name, folder_id: draft.folder_id, ...draftFields(formFromDraft(draft)) }).toEqual(draft);
  });

  it("sends whole percent and whole bar", () => {
    const sent = draftFields({ ...BOTTOM_FORM, o2: 32.4, startPressure: 231.6, reservePressure: 49.5 });
    expect([sent.o2, sent.start_pressure, sent.reserve_pressure]).toEqual([32, 232, 50]);
  });
});

it("plan row summary rounds halves up and shows metres", () => {
  const plan = { id: 1, name: "x", folder_id: null, max_depth: 39.5, bottom_time: 20, total_runtime: 61.4 };
  expect(planSummary(plan as PlanListEntry, "total")).toBe("40m • 20min • 61min total");
});
