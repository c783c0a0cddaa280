// The plan settings panel's fields: where each setting is shown, and how a shown value maps to the
// stored metric value. A setting's metric range and unit are the engine's; only the bounds of a depth
// or speed shown in feet are the panel's own.
import { offeredSetting, decimalsOf } from "../../account/plannerSettings";
import { feetToMeters, metersToFeet } from "../../engine/engine";
import type { FlagSettingKey, NumberSettingKey } from "../../engine/generated/plannerSettings";
import type { UnitName } from "../../i18n";

export interface Bounds {
  min: number;
  max: number;
  step: number;
  /** The unit, printed with unitSymbol. */
  unit: UnitName;
}

export interface NumberField {
  kind: "number";
  setting: NumberSettingKey;
  /** Catalogue key of the label; the hint and tip keys follow from it. */
  name: string;
  hasHint: boolean;
  metric: Bounds;
  /** Bounds when imperial; the value is then shown in feet (depths, speeds). */
  imperial?: Bounds;
  decimals: number;
}

export interface SwitchField {
  kind: "switch";
  setting: FlagSettingKey;
  name: string;
  hasHint: boolean;
}

export type SettingsField = NumberField | SwitchField;

export interface SettingsSection {
  name: string;
  openCircuitOnly?: boolean;
  fields: SettingsField[];
}

/** The engine's metric units as the catalogue names them, and their imperial form when shown in feet. */
const UNITS: Record<string, { metric: UnitName; imperial?: UnitName }> = {
  "%": { metric: "percent" },
  bar: { metric: "bar" },
  "L/min": { metric: "lPerMin" },
  min: { metric: "min" },
  m: { metric: "m", imperial: "ft" },
  "m/min": { metric: "mPerMin", imperial: "ftPerMin" },
};

/** A number field over the engine's range; `feet` gives the bounds a length shows in feet. */
function number(
  setting: NumberSettingKey,
  name: string,
  hasHint: boolean,
  feet?: [number, number, number],
): NumberField {
  const { min, max, step, unit } = offeredSetting(setting);
  const units = UNITS[unit];
  const field: NumberField = {
    kind: "number",
    setting,
    name,
    hasHint,
    metric: { min, max, step, unit: units.metric },
    decimals: decimalsOf(step),
  };
  if (units.imperial) {
    if (!feet) throw new Error(`the setting ${setting} is a length: give its bounds in feet`);
    field.imperial = { min: feet[0], max: feet[1], step: feet[2], unit: units.imperial };
  }
  return field;
}

const flag = (setting: FlagSettingKey, name: string, hasHint: boolean): SwitchField => ({
  kind: "switch",
  setting,
  name,
  hasHint,
});

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  {
    name: "gradientFactors",
    fields: [number("gfLow", "gfLow", true), number("gfHigh", "gfHigh", true)],
  },
  {
    name: "descent",
    fields: [
      number("descentSpeed", "descentSpeed", false, [15, 100, 5]),
      flag("descentIncludedInBottomTime", "includeInBottomTime", true),
    ],
  },
  {
    name: "ascent",
    fields: [
      number("ascentSpeed", "ascentSpeed", true, [10, 60, 5]),
      number("ascentSpeedBetweenDecoStops", "betweenStops", false, [3, 30, 3]),
      number("lastStopDepth", "lastStopDepth", false, [10, 20, 5]),
      number("decoStopsDistance", "stopInterval", false, [10, 20, 5]),
      flag("roundStopsToMinutes", "roundStopTimes", true),
    ],
  },
  {
    name: "gasSwitching",
    openCircuitOnly: true,
    fields: [
      number("gasSwitchDuration", "switchDuration", false),
      flag("switchDecoGasOnMod", "switchOnMod", true),
      flag("switchDecoGasAtFirstStop", "switchAtFirstStop", true),
    ],
  },
  {
    name: "gasConsumption",
    openCircuitOnly: true,
    fields: [number("sacRate", "sacRate", true), number("decoSacRate", "decoSacRate", true)],
  },
  {
    name: "ppo2Limits",
    fields: [number("activePpo2", "activePpo2", true), number("decoPpo2", "decoPpo2", true)],
  },
  {
    name: "emergency",
    fields: [flag("emergencyAnalysisEnabled", "emergencyAnalysis", true)],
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
