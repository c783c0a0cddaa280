// The plan settings panel's fields: where each setting is shown, its bounds in metric and imperial
// units, and how a shown value maps to the stored metric value.
import { feetToMeters, metersToFeet, type PlannerSettings } from "../../engine/engine";
import type { UnitName } from "../../i18n";

type NumericKey = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends number ? K : never;
}[keyof PlannerSettings];
type FlagKey = {
  [K in keyof PlannerSettings]: PlannerSettings[K] extends boolean ? K : never;
}[keyof PlannerSettings];

export interface Bounds {
  min: number;
  max: number;
  step: number;
  /** The unit, printed with unitSymbol. */
  unit: UnitName;
}

export interface NumberField {
  kind: "number";
  setting: NumericKey;
  /** Catalogue key of the label; the hint and tip keys follow from it. */
  name: string;
  hasHint: boolean;
  metric: Bounds;
  /** Bounds when imperial; the value is then shown in feet (depths, speeds). */
  imperial?: Bounds;
  decimals?: number;
}

export interface SwitchField {
  kind: "switch";
  setting: FlagKey;
  name: string;
  hasHint: boolean;
}

export type SettingsField = NumberField | SwitchField;

export interface SettingsSection {
  name: string;
  openCircuitOnly?: boolean;
  fields: SettingsField[];
}

const b = (min: number, max: number, step: number, unit: UnitName): Bounds => ({ min, max, step, unit });

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  {
    name: "gradientFactors",
    fields: [
      { kind: "number", setting: "gfLow", name: "gfLow", hasHint: true, metric: b(10, 100, 5, "percent") },
      { kind: "number", setting: "gfHigh", name: "gfHigh", hasHint: true, metric: b(10, 100, 5, "percent") },
    ],
  },
  {
    name: "descent",
    fields: [
      {
        kind: "number",
        setting: "descentSpeed",
        name: "descentSpeed",
        hasHint: false,
        metric: b(5, 30, 1, "mPerMin"),
        imperial: b(15, 100, 5, "ftPerMin"),
      },
      { kind: "switch", setting: "descentIncludedInBottomTime", name: "includeInBottomTime", hasHint: true },
    ],
  },
  {
    name: "ascent",
    fields: [
      {
        kind: "number",
        setting: "ascentSpeed",
        name: "ascentSpeed",
        hasHint: true,
        metric: b(3, 18, 1, "mPerMin"),
        imperial: b(10, 60, 5, "ftPerMin"),
      },
      {
        kind: "number",
        setting: "ascentSpeedBetweenDecoStops",
        name: "betweenStops",
        hasHint: false,
        metric: b(1, 9, 1, "mPerMin"),
        imperial: b(3, 30, 3, "ftPerMin"),
      },
      {
        kind: "number",
        setting: "lastStopDepth",
        name: "lastStopDepth",
        hasHint: false,
        metric: b(3, 6, 1, "m"),
        imperial: b(10, 20, 5, "ft"),
      },
      {
        kind: "number",
        setting: "decoStopsDistance",
        name: "stopInterval",
        hasHint: false,
        metric: b(3, 6, 1, "m"),
        imperial: b(10, 20, 5, "ft"),
      },
      { kind: "switch", setting: "roundStopsToMinutes", name: "roundStopTimes", hasHint: true },
    ],
  },
  {
    name: "gasSwitching",
    openCircuitOnly: true,
    fields: [
      {
        kind: "number",
        setting: "gasSwitchDuration",
        name: "switchDuration",
        hasHint: false,
        metric: b(0, 5, 1, "min"),
      },
      { kind: "switch", setting: "switchDecoGasOnMod", name: "switchOnMod", hasHint: true },
      { kind: "switch", setting: "switchDecoGasAtFirstStop", name: "switchAtFirstStop", hasHint: true },
    ],
  },
  {
    name: "gasConsumption",
    openCircuitOnly: true,
    fields: [
      { kind: "number", setting: "sacRate", name: "sacRate", hasHint: true, metric: b(10, 40, 1, "lPerMin") },
      { kind: "number", setting: "decoSacRate", name: "decoSacRate", hasHint: true, metric: b(5, 30, 1, "lPerMin") },
    ],
  },
  {
    name: "ppo2Limits",
    fields: [
      {
        kind: "number",
        setting: "activePpo2",
        name: "activePpo2",
        hasHint: true,
        metric: b(1, 1.6, 0.1, "bar"),
        decimals: 1,
      },
      {
        kind: "number",
        setting: "decoPpo2",
        name: "decoPpo2",
        hasHint: true,
        metric: b(1.2, 1.6, 0.1, "bar"),
        decimals: 1,
      },
    ],
  },
  {
    name: "emergency",
    fields: [{ kind: "switch", setting: "emergencyAnalysisEnabled", name: "emergencyAnalysis", hasHint: true }],
  },
];

/** The bounds that apply to the shown number. */
export function boundsFor(field: NumberField, imperial: boolean): Bounds {
  return imperial && field.imperial ? field.imperial : field.metric;
}

/** The number a setting shows: metres converted to feet as round(value × 3.28084) when imperial. */
export function shownSetting(field: NumberField, value: number, imperial: boolean): number {
  return imperial && field.imperial ? Math.round(metersToFeet(value)) : value;
}

/** The metric value stored for a shown number (feet ÷ 3.28084, not rounded). */
export function storedSetting(field: NumberField, shown: number, imperial: boolean): number {
  return imperial && field.imperial ? feetToMeters(shown) : shown;
}
