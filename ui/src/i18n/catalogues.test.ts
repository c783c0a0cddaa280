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

describe("catalogue files", () => {
  it.each(fileNames)("%s exists in every language with identical keys and text leaves", (file) => {
    const english = leafPaths(readTree("en", file)).sort();
    for (const lang of SUPPORTED_LANGUAGES) {
      const tree = readTree(lang, file);
      expect(leafPaths(tree).sort(), `${lang}/${file}`).toEqual(english);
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

  it("placeholders of every translation match the English text", () => {
    const names = (s: string) => [...s.matchAll(/\{\{\s*([^{}\s]+)\s*\}\}/g)].map((m) => m[1]).sort();
    const english = catalogues.en as Tree;
    for (const path of leafPaths(english)) {
      const get = (tree: Tree) => path.split(".").reduce<unknown>((node, k) => (node as Tree)?.[k], tree) as string;
      for (const lang of SUPPORTED_LANGUAGES) {
        const text = get(catalogues[lang] as Tree);
        if (typeof text !== "string") continue; // reported by the key-set check
        expect(names(text), `${lang}: ${path}`).toEqual(names(get(english)));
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
  const known = new Set(leafPaths(catalogues.en as Tree));

  it("finds the keys it checks", () => {
    expect(used.map((u) => u.key)).toContain("notFound.backHome");
  });

  it("every literal key exists in the catalogue", () => {
    const missing = used.filter((u) => !known.has(u.key)).map((u) => `${u.file}: ${u.key}`);
    expect(missing).toEqual([]);
  });
});
