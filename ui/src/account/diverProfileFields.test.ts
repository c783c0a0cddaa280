import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../test/engine";
import { defaultPlannerSettings } from "../engine/engine";
import { defaultDiverProfile, PROFILE_NUMBER_FIELDS, settingsFromProfile } from "./diverProfileFields";

beforeAll(loadTestEngine);

describe("diver-profile fields", () => {
  it("every screen's bounds hold the starting value, and bounds are ordered", () => {
    const profile = defaultDiverProfile();
    for (const spec of PROFILE_NUMBER_FIELDS) {
      const value = profile[spec.field] as number;
      for (const b of [spec.profile, spec.signUp, spec.planner.metric]) {
        expect(b.min, spec.field).toBeLessThanOrEqual(value);
        expect(value, spec.field).toBeLessThanOrEqual(b.max);
      }
      expect(spec.planner.imperial.min).toBeLessThan(spec.planner.imperial.max);
    }
  });

  it("a profile seeds every mapped setting and leaves the others", () => {
    const base = defaultPlannerSettings();
    const profile = {
      ...defaultDiverProfile(),
      measurement_system: "imperial" as const,
      gf_low: 45,
      active_ppo2: 1.2,
      switch_deco_gas_on_mod: false,
      switch_deco_gas_at_first_stop: true,
    };
    const settings = settingsFromProfile(profile, { ...base, emergencyStressFactor: 3 });
    expect(settings).toMatchObject({
      useImperial: true,
      gfLow: 45,
      activePpo2: 1.2,
      switchDecoGasOnMod: false,
      switchDecoGasAtFirstStop: true,
      emergencyStressFactor: 3,
      gfHigh: base.gfHigh,
    });
  });
});
