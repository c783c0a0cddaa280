// How the blending tools read their fields and show pressures. Both tools share the application's
// pressure unit; the blend itself is the engine's.
//
// A partial-pressure fill is linear in pressure, so the engine is given the pressures in the unit
// they are typed and shown in: every figure is then rounded once, in that unit (0 bar to 200 bar of
// 32 % reads +27.8 bar of oxygen, or +403.9 psi, not the 0.1-bar figure converted afterwards).
import { formatDisplayTrimmed } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { isBlank, parseNumber } from "../shared/parse";
import { convertPressureText, type PressureUnit } from "../shared/units";

/** A pressure text in its own unit: null when empty or not a plain number; a negative one reads as 0. */
export function readPressure(text: string): number | null {
  if (isBlank(text)) return null;
  const value = parseNumber(text);
  if (value === null) return null;
  return value < 0 ? 0 : value;
}

/** A percentage text kept to [min, 100]: null when empty or not a plain number; below min reads as min. */
export function readPercent(text: string, min: number): number | null {
  if (isBlank(text)) return null;
  const value = parseNumber(text);
  if (value === null) return null;
  if (value < min) return min;
  return Math.min(100, value);
}

/** A pressure as shown: to 0.1 without trailing zeros. */
export function showPressure(value: number): string {
  return orNoResult(() => formatDisplayTrimmed(value, 1)) ?? "-";
}

/** A typed pressure rewritten for a new pressure unit, as a whole number. */
export const rewritePressure = (text: string, unit: PressureUnit) => convertPressureText(text, unit, 0);

/** The four or six texts given? */
export const allGiven = (values: readonly (number | null)[]): values is number[] => values.every((v) => v !== null);
