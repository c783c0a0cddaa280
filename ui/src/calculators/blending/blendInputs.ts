// How the blending tools read their fields and show pressures. Both tools share the application's
// pressure unit; the blend itself is the engine's.
import { barToPsi, formatDisplayTrimmed, psiToBar } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { isBlank, parseNumber } from "../shared/parse";
import { convertPressureText, type PressureUnit } from "../shared/units";

/** A pressure text in bar: null when empty; no number or a negative one reads as 0. */
export function readPressure(text: string, unit: PressureUnit): number | null {
  if (isBlank(text)) return null;
  const value = parseNumber(text);
  if (value === null || value < 0) return 0;
  return unit === "psi" ? (orNoResult(() => psiToBar(value)) ?? 0) : value;
}

/** A percentage text kept to [min, 100]: null when empty; no number or one below min reads as min. */
export function readPercent(text: string, min: number): number | null {
  if (isBlank(text)) return null;
  const value = parseNumber(text);
  if (value === null || value < min) return min;
  return Math.min(100, value);
}

/** A pressure in bar as shown: in the display unit, to 0.1 without trailing zeros. */
export function showPressure(bar: number, unit: PressureUnit): string {
  return orNoResult(() => formatDisplayTrimmed(unit === "psi" ? barToPsi(bar) : bar, 1)) ?? "-";
}

/** A typed pressure rewritten for a new pressure unit, as a whole number. */
export const rewritePressure = (text: string, unit: PressureUnit) => convertPressureText(text, unit, 0);

/** The four or six texts given? */
export const allGiven = (values: readonly (number | null)[]): values is number[] => values.every((v) => v !== null);
