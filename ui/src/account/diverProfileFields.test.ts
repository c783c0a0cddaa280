import { describe, expect, it } from "vitest";
import { DEFAULT_PLANNER_SETTINGS } from "../engine/generated/plannerSettings";
import type { PlannerSettings } from "../engine/types";
import type { DiverProfile } from "./client/types";
import { PROFILE_NUMBER_FIELDS, settingsFromProfile } from "./diverProfileFields";

describe("diver-profile fields", () => {
  it("the profile screen's and the sign-up steppers' bounds hold the engine's default", () => {
    for (const entry of PROFILE_NUMBER_FIELDS) {
      const value = DEFAULT_PLANNER_SETTINGS[entry.setting];
      for (const b of [entry.profile, entry.signUp]) {
        expect(b.min, entry.field).toBeLessThanOrEqual(value);
        expect(value, entry.field).toBeLessThanOrEqual(b.max);
      }
    }
  });

  // What a diver profile seeds onto a plan whose settings differ from the defaults everywhere.
  const current = (): PlannerSettings => ({
    ...DEFAULT_PLANNER_SETTINGS,
    sacRate: 25,
    gfLow: 50,
    activePpo2: 1.2,
    roundStopsToMinutes: false,
    emergencyAnalysisEnabled: false,
    emergencyStressFactor: 3,
    useImperial: true,
  });
  it.each([
    [
      "usable numbers and flags replace the setting",
      { sac_rate: 14.5, gf_low: 35, round_stops_to_minutes: true },
      { sacRate: 14.5, gfLow: 35, roundStopsToMinutes: true },
    ],
    ["zero is a usable value", { gas_switch_duration: 0 }, { gasSwitchDuration: 0 }],
    [
      "a missing, null or NaN number keeps the setting",
      { sac_rate: undefined, gf_low: null, active_ppo2: Number.NaN },
      { sacRate: 25, gfLow: 50, activePpo2: 1.2 },
    ],
    [
      "text or a number flag keeps the setting",
      { gf_low: "40", round_stops_to_minutes: 1 },
      { gfLow: 50, roundStopsToMinutes: false },
    ],
    ["fields the profile does not hold are ignored", { use_imperial: true, emergency_stress_factor: 2.5 }, {}],
  ] as [string, Record<string, unknown>, Partial<PlannerSettings>][])("%s", (_, profile, changed) => {
    const seeded = settingsFromProfile(profile as Partial<DiverProfile>, "metric", current());
    expect(seeded).toEqual({
      ...current(),
      ...changed,
      emergencyAnalysisEnabled: true,
      emergencyStressFactor: 2,
      useImperial: false,
    });
  });

  it("imperial units follow the measurement preference, not the profile's field", () => {
    const profile = { measurement_system: "metric" as const };
    expect(settingsFromProfile(profile, "imperial", current()).useImperial).toBe(true);
    expect(settingsFromProfile(profile, "metric", current()).useImperial).toBe(false);
  });
});
