// Reading the rebreather fields: each edit is taken when it has the expected form, otherwise
// ignored; setpoints are clamped to their ranges.
import { feetToMeters, metersToFeet } from "../../engine/engine";
import { parseDecimalText } from "../../shell/components/decimalText";
import type { DepthUnit } from "../display";

/** A plain decimal number typed with a point or a comma, or undefined. */
export function readDecimal(text: string): number | undefined {
  return parseDecimalText(text) ?? undefined;
}

/** A whole number, or undefined. */
export function readWhole(text: string): number | undefined {
  const value = parseDecimalText(text);
  return value !== null && Number.isInteger(value) ? value : undefined;
}

export const LOW_SETPOINT: [number, number] = [0.4, 1.0];
export const HIGH_SETPOINT: [number, number] = [0.9, 1.6];

/** A setpoint edit: a number is stored clamped to the range; other text is ignored. */
export function readSetpoint(text: string, [min, max]: [number, number]): number | undefined {
  const value = readDecimal(text);
  return value === undefined ? undefined : Math.min(max, Math.max(min, value));
}

/** The switch depth as shown: the whole number in the depth unit, empty for 0 (the maximum depth). */
export function showSwitchDepth(meters: number, unit: DepthUnit): string {
  if (!(meters > 0)) return "";
  return String(Math.round(unit === "feet" ? metersToFeet(meters) : meters));
}

/** A switch-depth edit: a whole number stored in metres (not rounded); empty stores 0. */
export function readSwitchDepth(text: string, unit: DepthUnit): number | undefined {
  if (text.trim() === "") return 0;
  const value = readWhole(text);
  if (value === undefined) return undefined;
  return unit === "feet" ? feetToMeters(value) : value;
}

/** A diluent O₂ edit: whole 0–100; helium is cut to what is left. */
export function readDiluentO2(text: string, he: number): { o2: number; he: number } | undefined {
  const o2 = readWhole(text);
  if (o2 === undefined || o2 > 100) return undefined;
  return { o2, he: Math.min(he, 100 - o2) };
}

/** A diluent He edit: whole, with O₂ + He ≤ 100. */
export function readDiluentHe(text: string, o2: number): { o2: number; he: number } | undefined {
  const he = readWhole(text);
  if (he === undefined || o2 + he > 100) return undefined;
  return { o2, he };
}

/** Metabolic oxygen rate: a decimal with 0 < rate ≤ 3 L/min. */
export function readMetabolicRate(text: string): number | undefined {
  const value = readDecimal(text);
  return value !== undefined && value > 0 && value <= 3 ? value : undefined;
}
