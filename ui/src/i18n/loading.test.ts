import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";

// The application's own start: only the interface language's catalogue is fetched, the others when
// the diver switches. A fresh copy of the module (and of i18next) with nothing loaded yet, unlike the
// test setup's, which gives every language at once.
async function freshStart(stored: string) {
  vi.resetModules();
  localStorage.setItem("uiLanguage", stored);
  return import(".");
}

/** A text as its catalogue file holds it. */
function text(lang: string, file: string, key: string): string {
  const tree = JSON.parse(readFileSync(join(__dirname, "locales", lang, `${file}.json`), "utf8")) as object;
  return key.split(".").reduce<unknown>((node, k) => (node as Record<string, unknown>)[k], tree) as string;
}

describe("catalogues loaded on first need", () => {
  beforeEach(() => localStorage.clear());

  it("starts with the stored language's texts in place once the start has resolved", async () => {
    const i18n = await freshStart("de");
    await i18n.initI18n();
    expect(i18n.currentLanguage()).toBe("de");
    expect(i18n.translate("notFound.backHome")).toBe(text("de", "shell", "notFound.backHome"));
    expect(i18n.default.hasResourceBundle("fr", "translation")).toBe(false);
  });

  it("keeps the current texts on screen while a new language arrives, then switches all at once", async () => {
    const i18n = await freshStart("it");
    await i18n.initI18n();
    const switching = i18n.setLanguage("pl");
    expect(i18n.currentLanguage()).toBe("it");
    expect(i18n.translate("notFound.backHome")).toBe(text("it", "shell", "notFound.backHome"));
    await switching;
    expect(i18n.currentLanguage()).toBe("pl");
    expect(i18n.translate("notFound.backHome")).toBe(text("pl", "shell", "notFound.backHome"));
    expect(document.documentElement.lang).toBe("pl");
  });

  it("ends in the language chosen last when the one chosen before arrives after it", async () => {
    const i18n = await freshStart("en");
    await i18n.initI18n();
    await i18n.loadLanguage("es");
    const first = i18n.setLanguage("ru");
    const second = i18n.setLanguage("es");
    await Promise.all([first, second]);
    expect(i18n.currentLanguage()).toBe("es");
    expect(localStorage.getItem("uiLanguage")).toBe("es");
    expect(i18n.translate("notFound.backHome")).toBe(text("es", "shell", "notFound.backHome"));
  });
});
