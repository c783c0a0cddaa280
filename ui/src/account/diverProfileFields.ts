/**
 * The diver profile's fields in one list: wire name, planner setting, unit, decimals and the bounds each
 * screen applies (the diver-profile screen, the sign-up wizard's optional step, the planner's settings
 * panel). The starting values are the engine's default planner settings, so they exist once.
 */
import { defaultPlannerSettings } from "../engine/engine";
import type { PlannerSettings } from "../engine/types";
import type { DiverProfile, MeasurementSystem } from "./client/types";

export type ProfileNumberField =
  | "sac_rate"
  | "deco_sac_rate"
  | "gf_low"
  | "gf_high"
  | "active_ppo2"
  | "deco_ppo2"
  | "descent_speed"
  | "ascent_speed"
  | "ascent_speed_between_deco_stops"
  | "last_stop_depth"
  | "deco_stops_distance"
  | "gas_switch_duration";

export type ProfileSwitchField =
  | "switch_deco_gas_on_mod"
  | "switch_deco_gas_at_first_stop"
  | "round_stops_to_minutes"
  | "descent_included_in_bottom_time";

type NumberSetting = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends number ? K : never;
}[keyof PlannerSettings];
type SwitchSetting = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends boolean ? K : never;
}[keyof PlannerSettings];

export interface Bounds {
  min: number;
  max: number;
}

/** Bounds with the stepper's nominal increment (typed entry is not restricted to the step). */
export interface SteppedBounds extends Bounds {
  step: number;
}

export type ProfileSection = "sacRates" | "gradientFactors" | "ppo2Settings" | "speedSettings" | "decoSettings";

export interface ProfileNumberSpec {
  field: ProfileNumberField;
  setting: NumberSetting;
  /** Metric unit; profile values are always stored in it. */
  unit: "L/min" | "%" | "bar" | "m/min" | "m" | "min";
  /** Lengths (depths and speeds) are shown in feet where the planner shows imperial units. */
  length: boolean;
  /** Decimals shown once a field is left (0: the shortest form of the number). */
  decimals: number;
  /** Section of the diver-profile screen. */
  section: ProfileSection;
  /** Bounds of the diver-profile screen. */
  profile: Bounds;
  /** The planner's per-plan settings panel, in the unit shown. */
  planner: { metric: SteppedBounds; imperial: SteppedBounds };
  /** The sign-up wizard's steppers (typed values are sent as they are). */
  signUp: SteppedBounds;
}

export interface ProfileSwitchSpec {
  field: ProfileSwitchField;
  setting: SwitchSetting;
}

const same = (b: SteppedBounds) => ({ metric: b, imperial: b });

export const PROFILE_NUMBER_FIELDS: readonly ProfileNumberSpec[] = [
  {
    field: "sac_rate",
    setting: "sacRate",
    unit: "L/min",
    length: false,
    decimals: 0,
    section: "sacRates",
    profile: { min: 1, max: 100 },
    planner: same({ min: 10, max: 40, step: 1 }),
    signUp: { min: 5, max: 40, step: 0.1 },
  },
  {
    field: "deco_sac_rate",
    setting: "decoSacRate",
    unit: "L/min",
    length: false,
    decimals: 0,
    section: "sacRates",
    profile: { min: 1, max: 100 },
    planner: same({ min: 5, max: 30, step: 1 }),
    signUp: { min: 5, max: 40, step: 0.1 },
  },
  {
    field: "gf_low",
    setting: "gfLow",
    unit: "%",
    length: false,
    decimals: 0,
    section: "gradientFactors",
    profile: { min: 0, max: 100 },
    planner: same({ min: 10, max: 100, step: 5 }),
    signUp: { min: 1, max: 100, step: 1 },
  },
  {
    field: "gf_high",
    setting: "gfHigh",
    unit: "%",
    length: false,
    decimals: 0,
    section: "gradientFactors",
    profile: { min: 0, max: 100 },
    planner: same({ min: 10, max: 100, step: 5 }),
    signUp: { min: 1, max: 100, step: 1 },
  },
  {
    field: "active_ppo2",
    setting: "activePpo2",
    unit: "bar",
    length: false,
    decimals: 1,
    section: "ppo2Settings",
    profile: { min: 0.1, max: 2 },
    planner: same({ min: 1.0, max: 1.6, step: 0.1 }),
    signUp: { min: 0.5, max: 1.6, step: 0.01 },
  },
  {
    field: "deco_ppo2",
    setting: "decoPpo2",
    unit: "bar",
    length: false,
    decimals: 1,
    section: "ppo2Settings",
    profile: { min: 0.1, max: 2 },
    planner: same({ min: 1.2, max: 1.6, step: 0.1 }),
    signUp: { min: 0.5, max: 1.6, step: 0.01 },
  },
  {
    field: "descent_speed",
    setting: "descentSpeed",
    unit: "m/min",
    length: true,
    decimals: 0,
    section: "speedSettings",
    profile: { min: 1, max: 100 },
    planner: { metric: { min: 5, max: 30, step: 1 }, imperial: { min: 15, max: 100, step: 5 } },
    signUp: { min: 1, max: 60, step: 1 },
  },
  {
    field: "ascent_speed",
    setting: "ascentSpeed",
    unit: "m/min",
    length: true,
    decimals: 0,
    section: "speedSettings",
    profile: { min: 1, max: 100 },
    planner: { metric: { min: 3, max: 18, step: 1 }, imperial: { min: 10, max: 60, step: 5 } },
    signUp: { min: 1, max: 30, step: 1 },
  },
  {
    field: "ascent_speed_between_deco_stops",
    setting: "ascentSpeedBetweenDecoStops",
    unit: "m/min",
    length: true,
    decimals: 0,
    section: "speedSettings",
    profile: { min: 1, max: 100 },
    planner: { metric: { min: 1, max: 9, step: 1 }, imperial: { min: 3, max: 30, step: 3 } },
    signUp: { min: 1, max: 10, step: 1 },
  },
  {
    field: "last_stop_depth",
    setting: "lastStopDepth",
    unit: "m",
    length: true,
    decimals: 0,
    section: "decoSettings",
    profile: { min: 1, max: 20 },
    planner: { metric: { min: 3, max: 6, step: 1 }, imperial: { min: 10, max: 20, step: 5 } },
    signUp: { min: 3, max: 6, step: 1 },
  },
  {
    field: "deco_stops_distance",
    setting: "decoStopsDistance",
    unit: "m",
    length: true,
    decimals: 0,
    section: "decoSettings",
    profile: { min: 1, max: 10 },
    planner: { metric: { min: 3, max: 6, step: 1 }, imperial: { min: 10, max: 20, step: 5 } },
    signUp: { min: 1, max: 6, step: 1 },
  },
  {
    field: "gas_switch_duration",
    setting: "gasSwitchDuration",
    unit: "min",
    length: false,
    decimals: 0,
    section: "decoSettings",
    profile: { min: 0, max: 10 },
    planner: same({ min: 0, max: 5, step: 1 }),
    signUp: { min: 0, max: 10, step: 1 },
  },
];

/** The switches, in screen order; the first two exclude each other. */
export const PROFILE_SWITCH_FIELDS: readonly ProfileSwitchSpec[] = [
  { field: "switch_deco_gas_on_mod", setting: "switchDecoGasOnMod" },
  { field: "switch_deco_gas_at_first_stop", setting: "switchDecoGasAtFirstStop" },
  { field: "round_stops_to_minutes", setting: "roundStopsToMinutes" },
  { field: "descent_included_in_bottom_time", setting: "descentIncludedInBottomTime" },
];

export const GAS_SWITCH_PAIR: readonly [ProfileSwitchField, ProfileSwitchField] = [
  "switch_deco_gas_on_mod",
  "switch_deco_gas_at_first_stop",
];

export function numberSpec(field: ProfileNumberField): ProfileNumberSpec {
  const spec = PROFILE_NUMBER_FIELDS.find((s) => s.field === field);
  if (!spec) throw new Error(`unknown diver-profile field ${field}`);
  return spec;
}

/** Name of a setting in the diver profile and in stored plan documents: its key in snake_case. */
export type WireName<K extends string> = K extends `${infer Head}${infer Tail}`
  ? `${Head extends Lowercase<Head> ? Head : `_${Lowercase<Head>}`}${WireName<Tail>}`
  : K;

export function wireName<K extends keyof PlannerSettings>(setting: K): WireName<K> {
  return setting.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`) as WireName<K>;
}

/**
 * The settings a diver profile seeds on a plan: every setting the profile holds as a usable value
 * replaces the current one (a missing, empty or non-numeric value keeps it); the emergency analysis
 * starts on with stress factor 2 whatever the plan had; imperial units follow the measurement
 * preference. Values are metric, as the profile stores them.
 */
export function settingsFromProfile(
  profile: Partial<DiverProfile>,
  measurementSystem: MeasurementSystem,
  current: PlannerSettings,
): PlannerSettings {
  const settings: PlannerSettings = {
    ...current,
    emergencyAnalysisEnabled: true,
    emergencyStressFactor: 2,
    useImperial: measurementSystem === "imperial",
  };
  for (const spec of PROFILE_NUMBER_FIELDS) {
    const value = profile[spec.field];
    if (typeof value === "number" && Number.isFinite(value)) settings[spec.setting] = value;
  }
  for (const spec of PROFILE_SWITCH_FIELDS) {
    const value = profile[spec.field];
    if (typeof value === "boolean") settings[spec.setting] = value;
  }
  return settings;
}

/** The profile a new account starts with: the engine's default planner settings, metric. */
export function defaultDiverProfile(): DiverProfile {
  const defaults = defaultPlannerSettings();
  const profile: Record<string, unknown> = { measurement_system: "metric" };
  for (const spec of PROFILE_NUMBER_FIELDS) profile[spec.field] = defaults[spec.setting];
  for (const spec of PROFILE_SWITCH_FIELDS) profile[spec.field] = defaults[spec.setting];
  return profile as DiverProfile;
}
