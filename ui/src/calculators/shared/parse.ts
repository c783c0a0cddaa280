// How the calculator screens read what the user typed: the numeric fields' one rule (a plain
// decimal number with a point or a comma; a leading minus is read too, the calculations refuse the
// values they cannot take). Anything else reads as no number at all, and the field shows its error.
import { parseDecimalText } from "../../shell/components/decimalText";

/** The number a typed text holds, or null. */
export function parseNumber(text: string): number | null {
  return parseDecimalText(text, { allowNegative: true });
}

/** The whole number a typed text holds (any fraction is dropped), or null. */
export function parseInteger(text: string): number | null {
  const value = parseNumber(text);
  return value === null ? null : Math.trunc(value);
}

/** True when the text holds nothing but white space. */
export function isBlank(text: string): boolean {
  return text.trim() === "";
}
