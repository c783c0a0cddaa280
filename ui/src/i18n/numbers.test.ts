import { describe, expect, it } from "vitest";
import { parseDecimalText } from "../shell/components/decimalText";
import { fieldNumberText, localizeNumber, localizeNumbersIn } from "./numbers";

describe("localizeNumber", () => {
  // Engine texts in each language: the same digits, the language's separators.
  it.each([
    ["en", "1234.50", "1234.50"],
    ["en", "0.85", "0.85"],
    ["de", "1.40", "1,40"],
    ["de", "2400", "2.400"],
    ["de", "12345.6", "12.345,6"],
    ["de", "-0.5", "-0,5"],
    ["fr", "1.4", "1,4"],
    ["fr", "2400", "2\u202f400"],
    ["it", "0.85", "0,85"],
    ["es", "2400", "2400"],
    ["es", "24000.25", "24.000,25"],
    ["ru", "1.40", "1,40"],
    ["ru", "2400", "2\u00a0400"],
    ["pl", "2400", "2400"],
    ["pl", "21.0", "21,0"],
    ["de", "0.15", "0,15"],
    ["de", "99.95", "99,95"],
    ["de", "-0.0", "-0,0"],
  ])("%s: %s → %s", (language, text, expected) => {
    expect(localizeNumber(text, { language })).toBe(expected);
  });

  it.each(["-", "∞", "", "1e21", "abc", "1.", ".5", "1,5", " 1.5"])("leaves %j as it is", (text) => {
    expect(localizeNumber(text, { language: "de" })).toBe(text);
  });

  it("never changes the digits: every two-decimal text reads back to the same value", () => {
    const wrong: string[] = [];
    for (const language of ["de", "fr", "it", "es", "ru", "pl"]) {
      for (let cents = -1000; cents <= 300000; cents += 97) {
        const text = (cents / 100).toFixed(2);
        const local = localizeNumber(text, { language, grouping: false });
        if (parseDecimalText(local, { allowNegative: true }) !== Number(text)) wrong.push(`${language} ${text}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});

describe("localizeNumbersIn", () => {
  it.each([
    ["de", "SP 1.3", "SP 1,3"],
    ["de", "Trimix 21/35", "Trimix 21/35"],
    ["de", "EAN32 at 21.5 m", "EAN32 at 21,5 m"],
    ["de", "ZH-L16C GF 30-85", "ZH-L16C GF 30-85"],
    ["ru", "1.4 bar, 2400 L", "1,4 bar, 2\u00a0400 L"],
    ["en", "1.4 bar, 2400 L", "1.4 bar, 2400 L"],
  ])("%s: %s → %s", (language, text, expected) => {
    expect(localizeNumbersIn(text, { language })).toBe(expected);
  });
});

describe("fieldNumberText", () => {
  it.each([
    [1.4, 1, "de", "1,4"],
    [2400, 0, "de", "2400"],
    [0.85, 2, "ru", "0,85"],
    [0.85, 2, "en", "0.85"],
    [Number.NaN, 1, "de", ""],
  ])("%s with %i decimals in %s → %j", (value, decimals, language, expected) => {
    expect(fieldNumberText(value, decimals, language)).toBe(expected);
  });
});
