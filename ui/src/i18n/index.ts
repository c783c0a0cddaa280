import i18next, { type TOptions } from "i18next";
import { initReactI18next } from "react-i18next";
import {
  FALLBACK_LANGUAGE,
  SUPPORTED_LANGUAGES,
  chooseLanguage,
  fillPlaceholders,
  isSupportedLanguage,
  type LanguageCode,
} from "./languages";
import { localizeNumber } from "./numbers";
import { STORE_KEYS, readStore, writeStore } from "../shell/localStore";

export * from "./languages";
export * from "./numbers";
export * from "./units";

type Tree = { [key: string]: string | Tree };

// Every catalogue file of every language, built in. Each file owns its own top-level namespaces;
// the files of one language are merged into one tree.
const files = import.meta.glob<Tree>("./locales/*/*.json", { eager: true, import: "default" });

export function deepMerge(target: Tree, source: Tree): Tree {
  for (const [k, v] of Object.entries(source)) {
    const existing = target[k];
    if (typeof v === "object" && v !== null && typeof existing === "object" && existing !== null) {
      deepMerge(existing, v);
    } else if (typeof v === "object" && v !== null) {
      target[k] = deepMerge({}, v);
    } else {
      target[k] = v;
    }
  }
  return target;
}

export function buildCatalogues(sources: Record<string, Tree> = files): Record<LanguageCode, Tree> {
  const out = Object.fromEntries(SUPPORTED_LANGUAGES.map((l) => [l, {} as Tree])) as Record<LanguageCode, Tree>;
  for (const [path, tree] of Object.entries(sources)) {
    const lang = path.split("/").at(-2);
    if (isSupportedLanguage(lang)) deepMerge(out[lang], tree);
  }
  return out;
}

export const catalogues = buildCatalogues();

let initialised = false;

/**
 * Loads the catalogues and chooses the language, synchronously; the choice is stored at once.
 * Safe to call more than once.
 */
export function initI18n(): typeof i18next {
  if (initialised) return i18next;
  const language = chooseLanguage({
    pathname: typeof location !== "undefined" ? location.pathname : "",
    stored: readStore(STORE_KEYS.uiLanguage),
    system: typeof navigator !== "undefined" ? (navigator.languages ?? [navigator.language]) : [],
  });
  writeStore(STORE_KEYS.uiLanguage, language);
  void i18next.use(initReactI18next).init({
    resources: Object.fromEntries(Object.entries(catalogues).map(([lang, tree]) => [lang, { translation: tree }])),
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...SUPPORTED_LANGUAGES],
    initAsync: false,
    nsSeparator: false,
    returnNull: false,
    returnEmptyString: true,
    // Placeholders are filled by our own rule (see fillPlaceholders): i18next leaves them alone.
    interpolation: { escapeValue: false, skipOnVariables: true, prefix: "\u0000{{", suffix: "}}\u0000" },
    postProcess: ["vodozorPlaceholders"],
    react: { useSuspense: false },
  });
  initialised = true;
  if (typeof document !== "undefined") document.documentElement.lang = language;
  return i18next;
}

i18next.use({
  type: "postProcessor",
  name: "vodozorPlaceholders",
  process(value: string, _key: string | string[], options: TOptions) {
    const values = options as Record<string, unknown>;
    // A count chooses the plural form as a number and is written in the language's number form.
    if (typeof values.count === "number") {
      return fillPlaceholders(value, { ...values, count: localizeNumber(String(values.count)) });
    }
    return fillPlaceholders(value, values);
  },
});

/** Looks a text up in the current language, then English, then defaultText, then the key. */
export function translate(key: string, defaultText?: string, values?: Record<string, unknown>): string {
  const out = i18next.t(key, { ...(values ?? {}), defaultValue: defaultText ?? key });
  return typeof out === "string" ? out : key;
}

export function currentLanguage(): LanguageCode {
  const l = i18next.language;
  return isSupportedLanguage(l) ? l : FALLBACK_LANGUAGE;
}

/** Switches every text at once and stores the choice. */
export async function setLanguage(code: LanguageCode): Promise<void> {
  writeStore(STORE_KEYS.uiLanguage, code);
  await i18next.changeLanguage(code);
  if (typeof document !== "undefined") document.documentElement.lang = code;
}

export default i18next;
