// How figures the engine computed are shown, on every screen that draws them (the planner's panels,
// chart and report, the replay of a logged dive): depths, fixed and shortest decimals, ppO₂ values.
// Conversions and fixed-decimal rounding are the engine's; numbers and unit symbols are written in
// the interface language (decimal comma, "м").
import { formatDisplayFixed, formatDisplayTrimmed, metersToFeet } from "../engine/engine";
import { localizeNumber, unitSymbol } from "../i18n";
import { translateGasName } from "../i18n/gasNames";

export type DepthUnit = "meters" | "feet";

/** A depth in metres in the display unit: a whole number followed by the unit ("40 m", "131 ft"). */
export function formatDepth(meters: number, depthUnit: DepthUnit): string {
  if (!Number.isFinite(meters)) return "-";
  return `${localizeNumber(String(depthInUnit(meters, depthUnit)))} ${depthUnitLabel(depthUnit)}`;
}

/** The whole number a depth in metres shows in the display unit (no unit text). */
export function depthInUnit(meters: number, depthUnit: DepthUnit): number {
  if (!Number.isFinite(meters)) return 0;
  return Math.round(depthUnit === "feet" ? metersToFeet(meters) : meters);
}

/** The depth unit's symbol in the interface language ("m", "ft"; Russian "м", "фт"). */
export function depthUnitLabel(depthUnit: DepthUnit): string {
  return unitSymbol(depthUnit === "feet" ? "ft" : "m");
}

// The engine rounds on the exact binary value, which costs far more than the call itself; every
// redraw of the results asks again for mostly the same figures, so the answers are kept (the key
// names the double exactly: its shortest text reads back to the same value).
const FORMAT_CACHE_LIMIT = 4096;
const formatted = new Map<string, string>();

function engineFormat(trimmed: boolean, value: number, decimals: number): string {
  const key = `${trimmed ? "t" : "f"}${decimals}:${value}`;
  let text = formatted.get(key);
  if (text === undefined) {
    text = trimmed ? formatDisplayTrimmed(value, decimals) : formatDisplayFixed(value, decimals);
    if (formatted.size >= FORMAT_CACHE_LIMIT) formatted.clear();
    formatted.set(key, text);
  }
  return text;
}

/** The engine's fixed-decimal text of a value, as the engine writes it (for comparisons, not display). */
export function engineFixed(value: number, decimals: number): string {
  return engineFormat(false, value, decimals);
}

/**
 * A value with a fixed number of decimals (halves away from zero) in the interface language's form;
 * "-" for a missing value.
 */
export function formatFixed(value: number | null | undefined, decimals: number): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return "-";
  return localizeNumber(engineFormat(false, value, decimals));
}

/** A value in its shortest decimal form (2.5, 3, 0.85; German 2,5), at most `decimals` places. */
export function formatTrimmed(value: number | null | undefined, decimals = 2): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return "-";
  return localizeNumber(engineFormat(true, value, decimals));
}

/** A partial pressure of oxygen as tables and tiles show it: two decimals. */
export function formatPpo2(ppo2: number | null | undefined): string {
  return formatFixed(ppo2, 2);
}

/** Catalogue keys of the fixed words tank names are made of. */
export const TANK_WORD_KEYS = {
  backGas: "planner.tankWords.backGas",
  stage: "planner.tankWords.stage",
  bailout: "planner.tankWords.bailout",
} as const;

type TankNameTranslate = (key: string) => string;

export { GAS_WORD_KEYS, translateGasName } from "../i18n/gasNames";

/**
 * A tank name from the engine with its fixed words ("Back Gas", "Stage" and, in closed circuit,
 * "Bailout") in the interface language; the gas name and numbers in it stay as they are.
 */
export function translateTankName(name: string, t: TankNameTranslate, closedCircuit = false): string {
  let out = translateGasName(name, t).replace(/\bBack Gas\b/g, () => t(TANK_WORD_KEYS.backGas));
  out = out.replace(/\bStage\b/g, () => t(TANK_WORD_KEYS.stage));
  if (closedCircuit) out = out.replace(/\bBailout\b/g, () => t(TANK_WORD_KEYS.bailout));
  return out;
}
