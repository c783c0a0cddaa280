// No English left in another language's catalogue: a text equal to the English text of the same key
// must be one of the agreed names, abbreviations and symbols every diver of that language writes
// the same way (untranslated.allow.json, shared by all languages under "*").
import { describe, expect, it } from "vitest";
import { SUPPORTED_LANGUAGES } from "./languages";
import { catalogues } from ".";
import allowList from "./untranslated.allow.json";

type Tree = { [key: string]: unknown };

function leaves(tree: Tree, prefix = ""): [string, string][] {
  return Object.entries(tree).flatMap(([k, v]) =>
    typeof v === "object" && v !== null ? leaves(v as Tree, `${prefix}${k}.`) : [[`${prefix}${k}`, String(v)]],
  ) as [string, string][];
}

const english = new Map(leaves(catalogues.en as Tree));
const allowed = allowList as Record<string, string[]>;
const others = SUPPORTED_LANGUAGES.filter((l) => l !== "en");

/** The texts of a language equal to the English text of the same key. */
function sameAsEnglish(lang: string): { key: string; text: string }[] {
  return leaves(catalogues[lang as keyof typeof catalogues] as Tree)
    .filter(([key, text]) => english.get(key) === text)
    .map(([key, text]) => ({ key, text }));
}

describe("untranslated texts", () => {
  it.each(others)("%s: every text equal to English is an agreed name", (lang) => {
    const agreed = new Set([...(allowed["*"] ?? []), ...(allowed[lang] ?? [])]);
    const left = sameAsEnglish(lang).filter(({ text }) => !agreed.has(text));
    expect(left.map(({ key, text }) => `${key}: ${text}`)).toEqual([]);
  });

  it.each(others)("%s: every agreed name of the language is still written that way somewhere", (lang) => {
    const used = new Set(sameAsEnglish(lang).map(({ text }) => text));
    expect((allowed[lang] ?? []).filter((text) => !used.has(text))).toEqual([]);
  });

  it("every shared agreed name is written that way in some language", () => {
    const used = new Set(others.flatMap((lang) => sameAsEnglish(lang).map(({ text }) => text)));
    expect((allowed["*"] ?? []).filter((text) => !used.has(text))).toEqual([]);
  });
});
