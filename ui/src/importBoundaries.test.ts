import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

// Imports flow one way: the kit (shell, i18n, engine) ← account ← shared parts of features (tanks)
// ← features ← the application frame. A feature never reaches into another feature; only the frame
// puts features together.

const srcDir = __dirname;
const KIT = ["shell", "i18n", "engine", "test"];
const SHARED = ["tanks", "chart"];
const FEATURES = ["planner", "calculators", "profile", "admin", "replay"];

/** The top-level folders a file in `area` may import from. */
function allowed(area: string): string[] | "any" {
  if (area === "app" || area === "main.tsx") return "any";
  if (KIT.includes(area)) return KIT;
  if (area === "account") return [...KIT, "account"];
  if (SHARED.includes(area)) return [...KIT, "account", area];
  if (FEATURES.includes(area)) return [...KIT, "account", ...SHARED, area];
  return "any";
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.(ts|tsx)$/.test(name) ? [full] : [];
  });
}

const IMPORT = /(?:\bfrom\s*|\bimport\s*\(\s*|\bvi\.mock\(\s*|^\s*import\s+)["'](\.{1,2}\/[^"']+)["']/gm;

function violations(): string[] {
  const found: string[] = [];
  for (const file of sourceFiles(srcDir)) {
    const area = relative(srcDir, file).split("/")[0];
    const may = allowed(area);
    if (may === "any") continue;
    for (const m of readFileSync(file, "utf8").matchAll(IMPORT)) {
      const target = relative(srcDir, resolve(dirname(file), m[1]));
      if (target.startsWith("..")) continue; // outside the interface (the built engine)
      const targetArea = target.split("/")[0];
      if (!may.includes(targetArea)) found.push(`${relative(srcDir, file)} imports ${m[1]}`);
    }
  }
  return found;
}

describe("import boundaries", () => {
  it("finds the imports it checks", () => {
    const all = sourceFiles(srcDir).flatMap((f) => [...readFileSync(f, "utf8").matchAll(IMPORT)]);
    expect(all.length).toBeGreaterThan(50);
  });

  it("no file imports from a layer above it or from another feature", () => {
    expect(violations()).toEqual([]);
  });
});
