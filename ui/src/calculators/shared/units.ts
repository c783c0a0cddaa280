// The unit buttons of the calculator fields: which units a field offers and how the typed text is
// rewritten when the unit changes. The conversions themselves and the fixed-decimal rounding are the
// engine's; the one factor the engine does not offer for typed text is the cylinder volume's.
import { barToPsi, feetToMeters, formatDisplayFixed, metersToFeet, psiToBar } from "../../engine/engine";
import type { MeasurementSystem } from "../../account/client/types";
import { localizeNumber, unitSymbol, type UnitName } from "../../i18n";
import { orNoResult } from "./engineCall";
import { parseNumber } from "./parse";

export type DepthUnit = "meters" | "feet";
export type PressureUnit = "bar" | "psi";
export type VolumeUnit = "liters" | "cuft";
export type SpeedUnit = "mpm" | "fpm";
export type { MeasurementSystem };

/** Litres in one cubic foot, for rewriting a typed cylinder volume. */
export const LITERS_PER_CUBIC_FOOT = 28.3168;

export const depthUnitFor = (system: MeasurementSystem): DepthUnit => (system === "imperial" ? "feet" : "meters");
export const pressureUnitFor = (system: MeasurementSystem): PressureUnit => (system === "imperial" ? "psi" : "bar");
export const volumeUnitFor = (system: MeasurementSystem): VolumeUnit => (system === "imperial" ? "cuft" : "liters");
export const speedUnitFor = (system: MeasurementSystem): SpeedUnit => (system === "imperial" ? "fpm" : "mpm");

export const otherDepthUnit = (unit: DepthUnit): DepthUnit => (unit === "feet" ? "meters" : "feet");
export const otherPressureUnit = (unit: PressureUnit): PressureUnit => (unit === "psi" ? "bar" : "psi");
export const otherVolumeUnit = (unit: VolumeUnit): VolumeUnit => (unit === "cuft" ? "liters" : "cuft");
export const otherSpeedUnit = (unit: SpeedUnit): SpeedUnit => (unit === "fpm" ? "mpm" : "fpm");

const UNIT_SYMBOLS: Record<DepthUnit | PressureUnit | VolumeUnit | SpeedUnit, UnitName> = {
  meters: "m",
  feet: "ft",
  bar: "bar",
  psi: "psi",
  liters: "l",
  cuft: "cuft",
  mpm: "mPerMin",
  fpm: "ftPerMin",
};

/** The short text of a unit button or suffix, in the interface language (read when shown). */
export const UNIT_LABELS = Object.defineProperties(
  {} as Record<DepthUnit | PressureUnit | VolumeUnit | SpeedUnit, string>,
  Object.fromEntries(
    Object.entries(UNIT_SYMBOLS).map(([unit, name]) => [unit, { enumerable: true, get: () => unitSymbol(name) }]),
  ),
);

/**
 * A typed text rewritten in another unit: the number it holds converted and written with the given
 * decimals. A text without a number (empty, a lone minus, letters) is kept as it is.
 */
export function convertText(text: string, convert: (value: number) => number, decimals: number): string {
  const value = parseNumber(text);
  if (value === null) return text;
  const converted = orNoResult(() => formatDisplayFixed(convert(value), decimals));
  return converted === null || converted === undefined ? text : localizeNumber(converted, { grouping: false });
}

/** A depth (or a speed in depth per minute) from one length unit to the other. */
export function lengthConverter(to: DepthUnit): (value: number) => number {
  return to === "feet" ? metersToFeet : feetToMeters;
}

export function pressureConverter(to: PressureUnit): (value: number) => number {
  return to === "psi" ? barToPsi : psiToBar;
}

export function volumeConverter(to: VolumeUnit): (value: number) => number {
  return to === "cuft" ? (liters) => liters / LITERS_PER_CUBIC_FOOT : (cuft) => cuft * LITERS_PER_CUBIC_FOOT;
}

/** A depth text rewritten for a change of depth unit. */
export const convertDepthText = (text: string, to: DepthUnit, decimals: number) =>
  convertText(text, lengthConverter(to), decimals);

/** A pressure text rewritten for a change of pressure unit. */
export const convertPressureText = (text: string, to: PressureUnit, decimals: number) =>
  convertText(text, pressureConverter(to), decimals);
