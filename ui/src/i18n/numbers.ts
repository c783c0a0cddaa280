// Numbers in the interface language. The engine (or a field's own formatting) decides the digits;
// these functions only write them the way the language does: its decimal separator and, for
// figures, its digit grouping. English keeps the engine's own form, so English figures read exactly
// as the engine and the command line write them.
import i18next from "i18next";

/** A plain decimal text as the engine writes it: optional minus, digits, optional point and digits. */
const ENGINE_NUMBER = /^(-?)(\d+)(?:\.(\d+))?$/;
/** Plain decimal numbers inside a longer text (not part of a word such as "EAN32" or "ZH-L16C"). */
const NUMBER_IN_TEXT = /(?<![\p{L}\p{N}_.,])-?\d+(?:\.\d+)?(?![\p{L}\p{N}_]|[.,]\d)/gu;

export interface NumberFormOptions {
  /** Digit grouping (1 234,5): on for figures, off for what an input field shows and reads back. */
  grouping?: boolean;
  /** Language code; the current interface language when absent. */
  language?: string;
}

const formats = new Map<string, Intl.NumberFormat>();

function numberFormat(language: string, fractionDigits: number, grouping: boolean): Intl.NumberFormat {
  const key = `${language}|${fractionDigits}|${grouping ? 1 : 0}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(language, {
      minimumFractionDigits: fractionDigits,
      maximumFractionDigits: fractionDigits,
      // "auto": the language's own rule (Polish and Spanish leave four-digit numbers ungrouped).
      useGrouping: (grouping ? "auto" : false) as Intl.NumberFormatOptions["useGrouping"],
    });
    formats.set(key, format);
  }
  return format;
}

function languageOf(options: NumberFormOptions): string {
  return options.language ?? (i18next.language || "en");
}

/**
 * A number the engine wrote ("12.5", "-0.85", "2400") in the language's form ("12,5", "-0,85",
 * "2.400" in German) with exactly the same digits; any other text ("-", "∞", "") comes back as it is.
 */
export function localizeNumber(text: string, options: NumberFormOptions = {}): string {
  const language = languageOf(options);
  if (language === "en" || language.startsWith("en-")) return text;
  const match = ENGINE_NUMBER.exec(text);
  if (!match) return text;
  const digits = match[3]?.length ?? 0;
  const value = Number(text);
  if (!Number.isFinite(value)) return text;
  const out = numberFormat(language, digits, options.grouping ?? true).format(Object.is(value, -0) ? 0 : value);
  // A negative text that rounds to zero keeps its sign as the engine wrote it.
  return match[1] === "-" && !out.startsWith("-") && !out.startsWith("\u2212") ? `-${out}` : out;
}

/** Every plain number inside a text ("21/35", "1.4 bar", "SP 1.3") in the language's form. */
export function localizeNumbersIn(text: string, options: NumberFormOptions = {}): string {
  const language = languageOf(options);
  if (language === "en" || language.startsWith("en-")) return text;
  return text.replace(NUMBER_IN_TEXT, (number) => localizeNumber(number, { ...options, language }));
}

/** A number with a fixed count of decimals as an input field shows it (no grouping). */
export function fieldNumberText(value: number, decimals: number, language?: string): string {
  if (!Number.isFinite(value)) return "";
  const plain = decimals > 0 ? value.toFixed(decimals) : String(value);
  return localizeNumber(plain, { grouping: false, language });
}
