// The planner's reading of the main input texts (depth, bottom time, altitude). Every text is read
// by the one decimal-number rule of the numeric fields: a blank text means "not given", anything
// else that is not a plain number is an input error and nothing is planned from it. Depths are
// held in metres exactly as typed (a depth typed in feet is converted once); the text shown in the
// other unit is only a rendering of those metres.
import { feetToMeters, formatDisplayTrimmed, metersToFeet } from "../../engine/engine";
import { parseDecimalText, readDecimalText } from "../../shell/components/decimalText";
import type { DepthUnit } from "../display";
import type { ShownDepth } from "./types";

/** Altitudes above this are computed as this many metres. */
export const MAX_ALTITUDE_METERS = 4000;

/** Decimals of a depth or altitude rewritten into the other unit. */
const SHOWN_DECIMALS = 1;

function toMeters(value: number, unit: DepthUnit): number {
  return unit === "feet" ? feetToMeters(value) : value;
}

/** Metres shown in a depth unit as the field text (one decimal at most, no trailing zeros). */
export function depthTextFromMeters(meters: number, unit: DepthUnit): string {
  const shown = unit === "feet" ? metersToFeet(meters) : meters;
  return formatDisplayTrimmed(shown, SHOWN_DECIMALS);
}

/** A typed depth in metres: null when blank or not a plain number; a value ≤ 0 gives 0. */
export function depthMetersFromText(text: string, unit: DepthUnit): number | null {
  const value = parseDecimalText(text);
  if (value === null) return null;
  return value <= 0 ? 0 : toMeters(value, unit);
}

/**
 * The single-level depth in metres: the exact metres behind a rendered text, else the typed text
 * read in the depth unit; null when blank or not a number.
 */
export function shownDepthMeters(inputs: {
  depthText: string;
  depthUnit: DepthUnit;
  shownDepth: ShownDepth | null;
}): number | null {
  const shown = inputs.shownDepth;
  if (shown && shown.text === inputs.depthText) return shown.meters;
  return depthMetersFromText(inputs.depthText, inputs.depthUnit);
}

/** Bottom time in whole minutes from its text: blank, not a number or a value ≤ 0 gives 0. */
export function bottomTimeFromText(text: string): number {
  const value = parseDecimalText(text);
  return value === null || value <= 0 ? 0 : Math.floor(value);
}

/** Altitude in metres from its text (not yet capped): blank or not a number gives 0. */
export function altitudeMetersFromText(text: string, unit: DepthUnit): number {
  const value = parseDecimalText(text);
  return value === null ? 0 : toMeters(value, unit);
}

/** The altitude the engine computes with: at most 4000 m. */
export function computedAltitude(text: string, unit: DepthUnit): number {
  return Math.min(MAX_ALTITUDE_METERS, altitudeMetersFromText(text, unit));
}

/** Whether a main-input text holds something that is not a plain decimal number. */
export function isTextInvalid(text: string): boolean {
  return readDecimalText(text).kind === "invalid";
}

/**
 * A typed altitude rewritten into another unit for display: the number it holds, converted; a
 * blank or invalid text stays as it is (the altitude itself is not touched by a change of unit).
 */
export function convertAltitudeText(text: string, from: DepthUnit, to: DepthUnit): string {
  if (from === to) return text;
  const value = parseDecimalText(text);
  if (value === null) return text;
  return depthTextFromMeters(toMeters(value, from), to);
}
