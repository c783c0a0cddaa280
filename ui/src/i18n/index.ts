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

// The catalogue files, one module each; each file owns its own top-level namespaces and the files
// of one language are merged into one tree. A language's files are fetched together (one chunk per
// language, see vite.config.ts) when the language is first needed, so a window starts with only its
// interface language's texts.
const loaders = import.meta.glob<Tree>("./locales/*/*.json", { import: "default" });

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

export function buildCatalogues(sources: Record<string, Tree>): Record<LanguageCode, Tree> {
  const out = Object.fromEntries(SUPPORTED_LANGUAGES.map((l) => [l, {} as Tree])) as Record<LanguageCode, Tree>;
  for (const [path, tree] of Object.entries(sources)) {
    const lang = path.split("/").at(-2);
    if (isSupportedLanguage(lang)) deepMerge(out[lang], tree);
  }
  return out;
}

/**
 * Every language's catalogue at once, for what checks them side by side (the catalogue tests).
 * Nothing the application draws uses it, so a build leaves it, and the files it reads, out.
 */
export const catalogues: Record<LanguageCode, Tree> = /* @__PURE__ */ buildCatalogues(
  import.meta.glob<Tree>("./locales/*/*.json", { eager: true, import: "default" }),
);

/** One language's catalogue, its files fetched together and merged into one tree. */
async function fetchCatalogue(language: LanguageCode): Promise<Tree> {
  const paths = Object.keys(loaders).filter((path) => path.split("/").at(-2) === language);
  const trees = await Promise.all(paths.map((path) => loaders[path]()));
  return buildCatalogues(Object.fromEntries(paths.map((path, i) => [path, trees[i]])))[language];
}

const loading = new Map<LanguageCode, Promise<void>>();

/**
 * Makes a language's texts available to i18next: fetched once, on first need; a failed fetch is
 * tried again on the next call.
 */
export function loadLanguage(language: LanguageCode): Promise<void> {
  let pending = loading.get(language);
  if (!pending) {
    pending = fetchCatalogue(language).then((tree) => {
      i18next.addResourceBundle(language, "translation", tree, true, false);
    });
    pending.catch(() => loading.delete(language));
    loading.set(language, pending);
  }
  return pending;
}

let initialised: Promise<void> | null = null;

/**
 * Chooses the interface language (the choice is stored at once) and loads its catalogue; resolves
 * when its texts are there, so nothing is drawn with raw keys. `preloaded` catalogues are given to
 * i18next at once and never fetched (the unit tests give all seven). Safe to call more than once.
 */
export function initI18n(preloaded?: Partial<Record<LanguageCode, Tree>>): Promise<void> {
  if (initialised) return initialised;
  const language = chooseLanguage({
    pathname: typeof location !== "undefined" ? location.pathname : "",
    stored: readStore(STORE_KEYS.uiLanguage),
    system: typeof navigator !== "undefined" ? (navigator.languages ?? [navigator.language]) : [],
  });
  writeStore(STORE_KEYS.uiLanguage, language);
  for (const lang of SUPPORTED_LANGUAGES) if (preloaded?.[lang]) loading.set(lang, Promise.resolve());
  void i18next.use(initReactI18next).init({
    resources: Object.fromEntries(Object.entries(preloaded ?? {}).map(([lang, tree]) => [lang, { translation: tree }])),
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
  if (typeof document !== "undefined") document.documentElement.lang = language;
  initialised = loadLanguage(language);
  return initialised;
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

/**
 * Looks a text up in the current language, then English (when its catalogue has been loaded; every
 * catalogue holds the same keys), then defaultText, then the key.
 */
export function translate(key: string, defaultText?: string, values?: Record<string, unknown>): string {
  const out = i18next.t(key, { ...(values ?? {}), defaultValue: defaultText ?? key });
  return typeof out === "string" ? out : key;
}

export function currentLanguage(): LanguageCode {
  const l = i18next.language;
  return isSupportedLanguage(l) ? l : FALLBACK_LANGUAGE;
}

let requested: LanguageCode | null = null;

/**
 * Switches every text at once and stores the choice. The texts on screen stay in the language they
 * are in until the new language's catalogue has arrived.
 */
export async function setLanguage(code: LanguageCode): Promise<void> {
  writeStore(STORE_KEYS.uiLanguage, code);
  requested = code;
  await loadLanguage(code);
  // A later choice made while this catalogue was arriving wins.
  if (requested !== code) return;
  await i18next.changeLanguage(code);
  if (typeof document !== "undefined") document.documentElement.lang = code;
}

export default i18next;
