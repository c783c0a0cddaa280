/**
 * Entry rules of the diver profile's numeric fields: while typing, only a number inside the bounds
 * changes the value; leaving the field pulls the text back inside the bounds and tidies its display.
 */
import type { Bounds } from "../../account/diverProfileFields";
import { fieldNumberText } from "../../i18n";

const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)/;

/** The number at the start of a text (leading blanks skipped, the first "," read as "."), or null. */
export function leadingNumber(text: string): number | null {
  const match = LEADING_NUMBER.exec(text.trimStart().replace(",", "."));
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}

/** The value a text gives while typing: a number inside the bounds, else null (the value stays). */
export function typedValue(text: string, bounds: Bounds): number | null {
  const value = leadingNumber(text);
  return value !== null && value >= bounds.min && value <= bounds.max ? value : null;
}

/** The value a text settles to when the field is left: no number or too low → min, too high → max. */
export function settledValue(text: string, bounds: Bounds): number {
  const value = leadingNumber(text);
  if (value === null || value < bounds.min) return bounds.min;
  if (value > bounds.max) return bounds.max;
  return value;
}

/**
 * The text shown for a value outside typing: fixed decimals, or the shortest form with none, in the
 * interface language's form (a decimal comma in German).
 */
export function formatValue(value: number, decimals: number): string {
  return fieldNumberText(value, decimals);
}
