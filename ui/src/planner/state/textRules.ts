// The planner's own reading of the main input texts: the leading number of what was typed, in the
// depth unit. These texts are never clamped; a text without a number counts as 0.
import { feetToMeters, metersToFeet } from "../../engine/engine";
import type { DepthUnit } from "../display";

/** Altitudes above this are computed as this many metres. */
export const MAX_ALTITUDE_METERS = 4000;

const LEADING_DECIMAL = /^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;
const LEADING_WHOLE = /^\s*[+-]?\d+/;

/** A typed text with its commas read as decimal points. */
export function normalizeDecimalText(text: string): string {
  return text.replace(/,/g, ".");
}

/** The leading decimal number of a text, or null when it does not start with one. */
export function leadingNumber(text: string): number | null {
  const m = LEADING_DECIMAL.exec(normalizeDecimalText(text));
  if (!m) return null;
  const value = Number(m[0]);
  return Number.isFinite(value) ? value : null;
}

/** The leading whole number of a text (a decimal part is dropped), or null. */
export function leadingWholeNumber(text: string): number | null {
  const m = LEADING_WHOLE.exec(normalizeDecimalText(text));
  if (!m) return null;
  const value = Number(m[0]);
  return Number.isFinite(value) ? value : null;
}

function toMeters(value: number, unit: DepthUnit): number {
  return unit === "feet" ? feetToMeters(value) : value;
}

/** Maximum depth in metres from the depth text: no number or a value ≤ 0 gives 0. */
export function depthMetersFromText(text: string, unit: DepthUnit): number {
  const value = leadingNumber(text);
  return value === null || value <= 0 ? 0 : toMeters(value, unit);
}

/** Bottom time in whole minutes from its text: no number or a value ≤ 0 gives 0. */
export function bottomTimeFromText(text: string): number {
  const value = leadingWholeNumber(text);
  return value === null || value <= 0 ? 0 : value;
}

/** Altitude in metres from its text (not yet capped): no number or a negative value gives 0. */
export function altitudeMetersFromText(text: string, unit: DepthUnit): number {
  const value = leadingNumber(text);
  return value === null || value < 0 ? 0 : toMeters(value, unit);
}

/** The altitude the engine computes with: at most 4000 m. */
export function computedAltitude(text: string, unit: DepthUnit): number {
  return Math.min(MAX_ALTITUDE_METERS, altitudeMetersFromText(text, unit));
}

/**
 * A depth or altitude text rewritten into another unit, rounded to a whole number; a text without a
 * number stays as it is.
 */
export function convertDepthText(text: string, from: DepthUnit, to: DepthUnit): string {
  if (from === to) return text;
  const value = leadingNumber(text);
  if (value === null) return text;
  const converted = to === "feet" ? metersToFeet(value) : feetToMeters(value);
  return String(Math.round(converted));
}
