import { beforeAll, describe, expect, it } from "vitest";
import { DEFAULT_PLANNER_SETTINGS } from "../../engine/generated/plannerSettings";
import { loadTestEngine } from "../../test/engine";
import { SETTINGS_SECTIONS, boundsFor, shownSetting, storedSetting, type NumberField } from "./settingsFields";

const numberFields = SETTINGS_SECTIONS.flatMap((s) => s.fields).filter((f): f is NumberField => f.kind === "number");

beforeAll(loadTestEngine);

describe("plan settings fields", () => {
  it("each field's bounds, metric and in feet, hold the engine's default as shown", () => {
    for (const field of numberFields) {
      const value = DEFAULT_PLANNER_SETTINGS[field.setting];
      for (const imperial of [false, true]) {
        const bounds = boundsFor(field, imperial);
        const shown = shownSetting(field, value, imperial);
        expect(bounds.min, field.setting).toBeLessThanOrEqual(shown);
        expect(shown, field.setting).toBeLessThanOrEqual(bounds.max);
      }
    }
  });

  it("shows a speed in whole feet and stores a typed one in exact metres", () => {
    const descent = numberFields.find((f) => f.setting === "descentSpeed")!;
    expect(shownSetting(descent, 18, true)).toBe(59);
    expect(storedSetting(descent, 60, true)).toBeCloseTo(18.288, 5);
    expect(shownSetting(descent, 18, false)).toBe(18);
  });
});
