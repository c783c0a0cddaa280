// The interface languages, their start-up choice and the placeholder filling of catalogue texts.

export const SUPPORTED_LANGUAGES = ["en", "fr", "de", "it", "es", "ru", "pl"] as const;
export type LanguageCode = (typeof SUPPORTED_LANGUAGES)[number];
export const FALLBACK_LANGUAGE: LanguageCode = "en";

/** The language switcher's list, in its own order, each language under its own name. */
export const SWITCHER_LANGUAGES: readonly { code: LanguageCode; name: string; flag: string }[] = [
  { code: "en", name: "English", flag: "🇬🇧" },
  { code: "fr", name: "Français", flag: "🇫🇷" },
  { code: "de", name: "Deutsch", flag: "🇩🇪" },
  { code: "it", name: "Italiano", flag: "🇮🇹" },
  { code: "es", name: "Español", flag: "🇪🇸" },
  { code: "pl", name: "Polski", flag: "🇵🇱" },
  { code: "ru", name: "Русский", flag: "🇷🇺" },
];

export function isSupportedLanguage(code: unknown): code is LanguageCode {
  return typeof code === "string" && (SUPPORTED_LANGUAGES as readonly string[]).includes(code);
}

export interface LanguageSources {
  /** The location's path; its first segment counts only when it is a supported code. */
  pathname?: string;
  /** The value stored under `uiLanguage`, if any. */
  stored?: string | null;
  /** The operating system's preferred languages, in its order. */
  system?: readonly string[];
}

/**
 * Picks the interface language: an exact supported code anywhere in the candidate list
 * (path segment, stored choice, system languages — in that order) wins; failing that, the
 * first candidate whose language part ("fr" of "fr-CA") is supported; failing that, English.
 */
export function chooseLanguage({ pathname, stored, system = [] }: LanguageSources): LanguageCode {
  const candidates: string[] = [];
  const first = (pathname ?? "").split("/").filter(Boolean)[0];
  if (isSupportedLanguage(first)) candidates.push(first);
  if (stored) candidates.push(stored);
  candidates.push(...system);

  const exact = candidates.find(isSupportedLanguage);
  if (exact) return exact;
  for (const c of candidates) {
    const part = c.split("-")[0];
    if (isSupportedLanguage(part)) return part;
  }
  return FALLBACK_LANGUAGE;
}

/** Placeholder pattern: {{name}}, spaces inside the braces ignored. */
const PLACEHOLDER = /\{\{\s*([^{}\s]+)\s*\}\}/g;

/**
 * Fills {{name}} placeholders. A name absent from values stays literally in the text; a value that
 * is present but empty, null or undefined becomes nothing. Inserted values are neither escaped nor
 * scanned again.
 */
export function fillPlaceholders(text: string, values?: Record<string, unknown>): string {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(values, name)) return whole;
    const v = values[name];
    return v === undefined || v === null ? "" : String(v);
  });
}
