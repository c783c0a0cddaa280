// How every numeric field reads what was typed: a plain decimal number (digits with at most one
// decimal point or comma, a leading minus only where the field takes negative values) and nothing
// else. Exponents, letters, units, a second separator or a leading plus make the text invalid,
// so a field never settles on a number the diver did not write.

export interface DecimalTextOptions {
  /** Whether a leading minus is part of the number (off: "-5" is invalid). */
  allowNegative?: boolean;
}

/** What a typed text holds: nothing, a number, or something that is not a plain number. */
export type DecimalReading = { kind: "blank" } | { kind: "number"; value: number } | { kind: "invalid" };

const PLAIN = /^(-?)(\d+(?:[.,]\d*)?|[.,]\d+)$/;

export function readDecimalText(text: string, options: DecimalTextOptions = {}): DecimalReading {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "blank" };
  const match = PLAIN.exec(trimmed);
  if (!match || (match[1] === "-" && !options.allowNegative)) return { kind: "invalid" };
  const value = Number(trimmed.replace(",", "."));
  if (!Number.isFinite(value)) return { kind: "invalid" };
  return { kind: "number", value: Object.is(value, -0) ? 0 : value };
}

/** The number of a plain decimal text, or null when the text is blank or not a plain number. */
export function parseDecimalText(text: string, options: DecimalTextOptions = {}): number | null {
  const reading = readDecimalText(text, options);
  return reading.kind === "number" ? reading.value : null;
}

/** True when something was typed that is not a plain decimal number. */
export function isInvalidDecimalText(text: string, options: DecimalTextOptions = {}): boolean {
  return readDecimalText(text, options).kind === "invalid";
}
