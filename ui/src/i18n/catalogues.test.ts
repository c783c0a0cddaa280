import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { SUPPORTED_LANGUAGES } from "./languages";
import { catalogues } from ".";

type Tree = { [key: string]: unknown };

const localesDir = join(__dirname, "locales");
const srcDir = join(__dirname, "..");

function leafPaths(tree: Tree, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([k, v]) =>
    typeof v === "object" && v !== null ? leafPaths(v as Tree, `${prefix}${k}.`) : [`${prefix}${k}`],
  );
}

function readTree(lang: string, file: string): Tree {
  const path = join(localesDir, lang, file);
  expect(existsSync(path), `missing catalogue file ${lang}/${file}`).toBe(true);
  return JSON.parse(readFileSync(path, "utf8")) as Tree;
}

const fileNames = [...new Set(SUPPORTED_LANGUAGES.flatMap((l) => readdirSync(join(localesDir, l))))].sort();

/** A plural form's key ("levels_few") names its text without the suffix; i18next picks the form by count. */
const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const withoutPluralSuffix = (path: string) => path.replace(PLURAL_SUFFIX, "");
const textKeys = (tree: Tree) => [...new Set(leafPaths(tree).map(withoutPluralSuffix))].sort();

/** The plural forms each text written with forms has in a language, by the text's key. */
function pluralForms(tree: Tree): Map<string, string[]> {
  const forms = new Map<string, string[]>();
  for (const path of leafPaths(tree)) {
    const match = PLURAL_SUFFIX.exec(path);
    if (!match) continue;
    const base = withoutPluralSuffix(path);
    forms.set(base, [...(forms.get(base) ?? []), match[1]].sort());
  }
  return forms;
}

describe("catalogue files", () => {
  it.each(fileNames)("%s exists in every language with identical keys and text leaves", (file) => {
    const english = textKeys(readTree("en", file));
    const englishPlurals = [...pluralForms(readTree("en", file)).keys()].sort();
    for (const lang of SUPPORTED_LANGUAGES) {
      const tree = readTree(lang, file);
      expect(textKeys(tree), `${lang}/${file}`).toEqual(english);
      expect([...pluralForms(tree).keys()].sort(), `${lang}/${file}: texts with plural forms`).toEqual(englishPlurals);
      for (const path of leafPaths(tree)) {
        const value = path.split(".").reduce<unknown>((node, k) => (node as Tree)[k], tree);
        expect(typeof value, `${lang}/${file}: ${path}`).toBe("string");
      }
    }
  });

  it("no two files of a language claim the same top-level namespace", () => {
    for (const lang of SUPPORTED_LANGUAGES) {
      const owner = new Map<string, string>();
      for (const file of readdirSync(join(localesDir, lang))) {
        for (const ns of Object.keys(readTree(lang, file))) {
          expect(owner.get(ns), `${lang}: namespace ${ns} in ${file} and ${owner.get(ns)}`).toBeUndefined();
          owner.set(ns, file);
        }
      }
    }
  });

  it("every text with plural forms has exactly the forms its language's plural rules choose from", () => {
    for (const lang of SUPPORTED_LANGUAGES) {
      const needed = [...new Intl.PluralRules(lang).resolvedOptions().pluralCategories].sort();
      const forms = pluralForms(catalogues[lang] as Tree);
      for (const [base, has] of forms) expect(has, `${lang}: ${base}`).toEqual(needed);
    }
  });

  it("placeholders of every translation match the English text", () => {
    const names = (s: string) => [...s.matchAll(/\{\{\s*([^{}\s]+)\s*\}\}/g)].map((m) => m[1]).sort();
    const get = (tree: Tree, path: string) =>
      path.split(".").reduce<unknown>((node, k) => (node as Tree)?.[k], tree) as string | undefined;
    const english = catalogues.en as Tree;
    for (const lang of SUPPORTED_LANGUAGES) {
      for (const path of leafPaths(catalogues[lang] as Tree)) {
        // A plural form is held against the English text of the same form, or its "other" form.
        const reference = get(english, path) ?? get(english, `${withoutPluralSuffix(path)}_other`);
        if (typeof reference !== "string") continue; // reported by the key-set check
        expect(names(get(catalogues[lang] as Tree, path) as string), `${lang}: ${path}`).toEqual(names(reference));
      }
    }
  });
});

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) return name === "test" ? [] : sourceFiles(full);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

describe("keys used in code", () => {
  // Literal keys: t("a.b"), translate("a.b"), i18n.t("a.b"), and registry rows written as key: "a.b".
  const pattern =
    /(?:\bt|\btranslate|\.t)\(\s*(["'])([A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)+)\1|\bkey:\s*(["'])([A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)+)\3/g;
  const used = sourceFiles(srcDir).flatMap((file) =>
    [...readFileSync(file, "utf8").matchAll(pattern)].map((m) => ({
      file: relative(srcDir, file),
      key: m[2] ?? m[4],
    })),
  );
  const known = new Set(leafPaths(catalogues.en as Tree).map(withoutPluralSuffix));

  it("finds the keys it checks", () => {
    expect(used.map((u) => u.key)).toContain("notFound.backHome");
  });

  it("every literal key exists in the catalogue", () => {
    const missing = used.filter((u) => !known.has(u.key)).map((u) => `${u.file}: ${u.key}`);
    expect(missing).toEqual([]);
  });
});
