// How the calculator screens read what the user typed. A text is read for its leading decimal
// number, with a comma accepted as the decimal point; anything that does not start with a number,
// or whose number is too large to be finite, reads as no number at all.

/** The number a typed text starts with, or null. */
export function parseNumber(text: string): number | null {
  const value = Number.parseFloat(text.trim().replace(",", "."));
  return Number.isFinite(value) ? value : null;
}

/** The whole number a typed text starts with (any fraction is dropped), or null. */
export function parseInteger(text: string): number | null {
  const value = parseNumber(text);
  return value === null ? null : Math.trunc(value);
}

/** True when the text holds nothing but white space. */
export function isBlank(text: string): boolean {
  return text.trim() === "";
}
