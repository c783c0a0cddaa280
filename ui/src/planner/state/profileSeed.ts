// The plan settings a diver profile seeds. Profile values are metric; a field the profile does not
// hold as a usable value keeps the setting it replaces.
import type { DiverProfile, MeasurementSystem } from "../../account/client/types";
import type { PlannerSettings } from "../../engine/engine";

type NumericSetting = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends number ? K : never;
}[keyof PlannerSettings];
type FlagSetting = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends boolean ? K : never;
}[keyof PlannerSettings];

const NUMBERS: readonly [NumericSetting, keyof DiverProfile][] = [
  ["sacRate", "sac_rate"],
  ["decoSacRate", "deco_sac_rate"],
  ["gfLow", "gf_low"],
  ["gfHigh", "gf_high"],
  ["activePpo2", "active_ppo2"],
  ["decoPpo2", "deco_ppo2"],
  ["descentSpeed", "descent_speed"],
  ["ascentSpeed", "ascent_speed"],
  ["ascentSpeedBetweenDecoStops", "ascent_speed_between_deco_stops"],
  ["lastStopDepth", "last_stop_depth"],
  ["decoStopsDistance", "deco_stops_distance"],
  ["gasSwitchDuration", "gas_switch_duration"],
];

const FLAGS: readonly [FlagSetting, keyof DiverProfile][] = [
  ["switchDecoGasOnMod", "switch_deco_gas_on_mod"],
  ["switchDecoGasAtFirstStop", "switch_deco_gas_at_first_stop"],
  ["roundStopsToMinutes", "round_stops_to_minutes"],
  ["descentIncludedInBottomTime", "descent_included_in_bottom_time"],
];

/** Every setting replaced from the profile; emergency analysis on with stress factor 2. */
export function settingsFromProfile(
  profile: Partial<DiverProfile>,
  measurementSystem: MeasurementSystem,
  current: PlannerSettings,
): PlannerSettings {
  const next: PlannerSettings = {
    ...current,
    emergencyAnalysisEnabled: true,
    emergencyStressFactor: 2,
    useImperial: measurementSystem === "imperial",
  };
  for (const [setting, field] of NUMBERS) {
    const value = profile[field];
    if (typeof value === "number" && Number.isFinite(value)) next[setting] = value;
  }
  for (const [setting, field] of FLAGS) {
    const value = profile[field];
    if (typeof value === "boolean") next[setting] = value;
  }
  return next;
}
