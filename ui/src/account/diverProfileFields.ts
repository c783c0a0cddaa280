/**
 * The planner settings a diver profile holds: which ones, by section of the diver-profile screen, and
 * the bounds the diver-profile screen and the sign-up wizard give them. Wire names, metric units,
 * defaults and a plan's ranges are the engine's (./plannerSettings).
 */
import { DEFAULT_PLANNER_SETTINGS } from "../engine/generated/plannerSettings";
import type { PlannerSettings } from "../engine/types";
import type { DiverProfile, MeasurementSystem } from "./client/types";
import { decimalsOf, offeredSetting, wireName, type WireName } from "./plannerSettings";

/** The profile's number settings by section of the diver-profile screen, in screen order. */
const NUMBER_SECTIONS = [
  ["sacRates", ["sacRate", "decoSacRate"]],
  ["gradientFactors", ["gfLow", "gfHigh"]],
  ["ppo2Settings", ["activePpo2", "decoPpo2"]],
  ["speedSettings", ["descentSpeed", "ascentSpeed", "ascentSpeedBetweenDecoStops"]],
  ["decoSettings", ["lastStopDepth", "decoStopsDistance", "gasSwitchDuration"]],
] as const;

/** The profile's switches, in screen order; the first two exclude each other. */
const SWITCH_SETTINGS = [
  "switchDecoGasOnMod",
  "switchDecoGasAtFirstStop",
  "roundStopsToMinutes",
  "descentIncludedInBottomTime",
] as const;

type NumberSetting = (typeof NUMBER_SECTIONS)[number][1][number];
type SwitchSetting = (typeof SWITCH_SETTINGS)[number];
export type ProfileSection = (typeof NUMBER_SECTIONS)[number][0];
export type ProfileNumberField = WireName<NumberSetting>;
export type ProfileSwitchField = WireName<SwitchSetting>;

export interface Bounds {
  min: number;
  max: number;
}

/** Bounds with the stepper's nominal increment (typed entry is not restricted to the step). */
export interface SteppedBounds extends Bounds {
  step: number;
}

/**
 * The diver-profile screen keeps personal defaults within wider bounds than a plan's settings panel
 * offers: a diver may store any plausible value and narrow it per plan.
 */
const PROFILE_SCREEN_BOUNDS: Record<NumberSetting, Bounds> = {
  sacRate: { min: 1, max: 100 },
  decoSacRate: { min: 1, max: 100 },
  gfLow: { min: 0, max: 100 },
  gfHigh: { min: 0, max: 100 },
  activePpo2: { min: 0.1, max: 2 },
  decoPpo2: { min: 0.1, max: 2 },
  descentSpeed: { min: 1, max: 100 },
  ascentSpeed: { min: 1, max: 100 },
  ascentSpeedBetweenDecoStops: { min: 1, max: 100 },
  lastStopDepth: { min: 1, max: 20 },
  decoStopsDistance: { min: 1, max: 10 },
  gasSwitchDuration: { min: 0, max: 10 },
};

/**
 * The sign-up wizard's steppers where they differ from a plan's range: finer steps for SAC rates and
 * oxygen limits, wider bounds elsewhere. Typed values are sent as they are; a setting not listed
 * steps through a plan's range.
 */
const SIGN_UP_STEPPERS: Partial<Record<NumberSetting, SteppedBounds>> = {
  sacRate: { min: 5, max: 40, step: 0.1 },
  decoSacRate: { min: 5, max: 40, step: 0.1 },
  gfLow: { min: 1, max: 100, step: 1 },
  gfHigh: { min: 1, max: 100, step: 1 },
  activePpo2: { min: 0.5, max: 1.6, step: 0.01 },
  decoPpo2: { min: 0.5, max: 1.6, step: 0.01 },
  descentSpeed: { min: 1, max: 60, step: 1 },
  ascentSpeed: { min: 1, max: 30, step: 1 },
  ascentSpeedBetweenDecoStops: { min: 1, max: 10, step: 1 },
  decoStopsDistance: { min: 1, max: 6, step: 1 },
  gasSwitchDuration: { min: 0, max: 10, step: 1 },
};

export interface ProfileNumberSpec {
  field: ProfileNumberField;
  setting: NumberSetting;
  /** Metric unit; profile values are always stored in it. */
  unit: string;
  /** Decimals shown once a field is left (0: the shortest form of the number). */
  decimals: number;
  section: ProfileSection;
  /** Bounds of the diver-profile screen. */
  profile: Bounds;
  /** The sign-up wizard's steppers (typed values are sent as they are). */
  signUp: SteppedBounds;
}

export interface ProfileSwitchSpec {
  field: ProfileSwitchField;
  setting: SwitchSetting;
}

export const PROFILE_NUMBER_FIELDS: readonly ProfileNumberSpec[] = NUMBER_SECTIONS.flatMap(([section, settings]) =>
  settings.map((setting): ProfileNumberSpec => {
    const { unit, min, max, step } = offeredSetting(setting);
    return {
      field: wireName(setting),
      setting,
      unit,
      decimals: decimalsOf(step),
      section,
      profile: PROFILE_SCREEN_BOUNDS[setting],
      signUp: SIGN_UP_STEPPERS[setting] ?? { min, max, step },
    };
  }),
);

export const PROFILE_SWITCH_FIELDS: readonly ProfileSwitchSpec[] = SWITCH_SETTINGS.map((setting) => ({
  field: wireName(setting),
  setting,
}));

export const GAS_SWITCH_PAIR: readonly [ProfileSwitchField, ProfileSwitchField] = [
  PROFILE_SWITCH_FIELDS[0].field,
  PROFILE_SWITCH_FIELDS[1].field,
];

export function numberSpec(field: ProfileNumberField): ProfileNumberSpec {
  const entry = PROFILE_NUMBER_FIELDS.find((s) => s.field === field);
  if (!entry) throw new Error(`unknown diver-profile field ${field}`);
  return entry;
}

/**
 * The settings a diver profile seeds on a plan: every setting the profile holds as a usable value
 * replaces the current one (a missing, empty or non-numeric value keeps it); the emergency analysis
 * starts again from the engine's defaults (on, stress factor 2) whatever the plan had; imperial units
 * follow the measurement preference. Values are metric, as the profile stores them.
 */
export function settingsFromProfile(
  profile: Partial<DiverProfile>,
  measurementSystem: MeasurementSystem,
  current: PlannerSettings,
): PlannerSettings {
  const settings: PlannerSettings = {
    ...current,
    emergencyAnalysisEnabled: DEFAULT_PLANNER_SETTINGS.emergencyAnalysisEnabled,
    emergencyStressFactor: DEFAULT_PLANNER_SETTINGS.emergencyStressFactor,
    useImperial: measurementSystem === "imperial",
  };
  for (const entry of PROFILE_NUMBER_FIELDS) {
    const value = profile[entry.field];
    if (typeof value === "number" && Number.isFinite(value)) settings[entry.setting] = value;
  }
  for (const entry of PROFILE_SWITCH_FIELDS) {
    const value = profile[entry.field];
    if (typeof value === "boolean") settings[entry.setting] = value;
  }
  return settings;
}
