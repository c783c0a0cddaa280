import { describe, expect, it } from "vitest";
import { chooseLanguage, fillPlaceholders } from "./languages";
import i18next, { setLanguage, translate } from ".";

describe("start-up language choice", () => {
  const cases: { name: string; pathname?: string; stored?: string | null; system: string[]; want: string }[] = [
    { name: "regional German system", system: ["de-CH", "de"], want: "de" },
    { name: "French Canadian before US English", system: ["fr-CA", "en-US"], want: "fr" },
    { name: "unsupported language only", system: ["pt-BR"], want: "en" },
    { name: "exact match anywhere beats a language part", system: ["de-CH", "fr"], want: "fr" },
    { name: "stored choice beats the system", stored: "it", system: ["de", "fr"], want: "it" },
    { name: "unsupported stored value is ignored", stored: "xx", system: ["es-ES"], want: "es" },
    { name: "no candidates at all", system: [], want: "en" },
    { name: "language path segment comes first", pathname: "/pl/dashboard", stored: "it", system: ["de"], want: "pl" },
    { name: "path segment that is no language is ignored", pathname: "/dashboard", system: ["ru"], want: "ru" },
    { name: "case matters for exact codes", system: ["FR", "de-AT"], want: "de" },
  ];
  it.each(cases)("$name", ({ pathname, stored, system, want }) => {
    expect(chooseLanguage({ pathname, stored, system })).toBe(want);
  });
});

describe("placeholder filling", () => {
  const cases: { text: string; values?: Record<string, unknown>; want: string }[] = [
    { text: "CNS = {{value}}%", values: { value: 42 }, want: "CNS = 42%" },
    { text: "CNS = {{value}}%", values: undefined, want: "CNS = {{value}}%" },
    { text: "CNS = {{value}}%", values: { other: 1 }, want: "CNS = {{value}}%" },
    { text: "Gas in {{ tankName }}!", values: { tankName: "D12" }, want: "Gas in D12!" },
    { text: "[{{a}}]", values: { a: "" }, want: "[]" },
    { text: "[{{a}}]", values: { a: undefined }, want: "[]" },
    { text: "{{a}} and {{a}}", values: { a: 0 }, want: "0 and 0" },
    { text: "{{a}}", values: { a: "{{b}}", b: "x" }, want: "{{b}}" },
    { text: "{{a}}", values: { a: "<b>&</b>" }, want: "<b>&</b>" },
  ];
  it.each(cases)("$text with $values", ({ text, values, want }) => {
    expect(fillPlaceholders(text, values)).toBe(want);
  });
});

describe("translate", () => {
  it("falls back to English, then the default text, then the key; an empty text stays empty", async () => {
    i18next.addResource("en", "translation", "probe.englishOnly", "Only in English");
    i18next.addResource("en", "translation", "probe.empty", "English text");
    i18next.addResource("fr", "translation", "probe.empty", "");
    await setLanguage("fr");
    expect(translate("notFound.backHome")).toBe("Retour à la surface");
    expect(translate("probe.englishOnly")).toBe("Only in English");
    expect(translate("probe.empty", "Default")).toBe("");
    expect(translate("no.such.key", "Default")).toBe("Default");
    expect(translate("no.such.key")).toBe("no.such.key");
  });

  it("fills placeholders of catalogue texts by the same rule", () => {
    // A catalogue text with no placeholder is unaffected by unrelated values.
    expect(translate("notFound.title", undefined, { value: 1 })).toBe("You've dived too deep!");
    expect(translate("missing.key", "CNS = {{value}}%", { value: 42 })).toBe("CNS = 42%");
    expect(translate("missing.key", "CNS = {{value}}%")).toBe("CNS = {{value}}%");
  });
});
